#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

// What a hostile or unlucky user puts where the app expects one of its small
// files: each must read as that file's "unreadable" case, at once, without
// filling memory.
namespace vamsu::testing {

enum class Hostile { fifo, devZero, folder, manyKeys, deepNesting };

inline const char* nameOf(Hostile kind) {
  switch (kind) {
    case Hostile::fifo:
      return "a FIFO";
    case Hostile::devZero:
      return "a link to /dev/zero";
    case Hostile::folder:
      return "a folder";
    case Hostile::manyKeys:
      return "80,000 keys";
    case Hostile::deepNesting:
      return "20,000 levels";
  }
  return "?";
}

inline constexpr Hostile kEveryHostile[] = {Hostile::fifo, Hostile::devZero, Hostile::folder, Hostile::manyKeys,
                                            Hostile::deepNesting};

// An object of 80,000 keys (1.2 MB), the first "k0": JSON, and readable.
inline std::string manyKeys() {
  std::string text = "{";
  for (int i = 0; i < 80'000; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text.back() = '}';
  return text;
}

// Puts `kind` at `path` (nothing may be there yet); answers whether it could.
inline bool makeHostile(const QString& path, Hostile kind) {
  const QByteArray native = QFile::encodeName(path);
  switch (kind) {
    case Hostile::fifo:
      return ::mkfifo(native.constData(), 0600) == 0;
    case Hostile::devZero:
      return ::symlink("/dev/zero", native.constData()) == 0;
    case Hostile::folder:
      return QDir().mkdir(path);
    case Hostile::manyKeys:
    case Hostile::deepNesting: {
      const std::string text = kind == Hostile::manyKeys
                                   ? manyKeys()
                                   : "{\"a\":" + std::string(20'000, '[') + std::string(20'000, ']') + "}";
      QFile file(path);
      return file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) ==
                                                    static_cast<qint64>(text.size());
    }
  }
  return false;
}

}  // namespace vamsu::testing
