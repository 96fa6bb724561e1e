#include "platform/files/AtomicFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/files/FileSystem.h"

namespace vamsu {
namespace {

std::atomic<std::uint64_t> writeCounter{0};

QString pid() { return QString::number(QCoreApplication::applicationPid()); }

// Removes a temporary file that may or may not have been made; nothing
// about it may hide the failure being reported.
void removeQuietly(FileSystem& files, const QString& path) {
  try {
    files.remove(path);
  } catch (const std::exception&) {
  }
}

// The steps of `FileSystem::replace`, with `write` making the temporary.
FileStatus replaceWith(FileSystem& files, const QString& path, const QString& temporary,
                       const std::function<void()>& write, const std::function<void()>& beforeRename) {
  const QString folder = QFileInfo(path).path();
  try {
    try {
      write();
    } catch (const FileError& e) {
      // Only a folder that is really missing is made; anything else in the
      // way (a file, no permission) is the failure to report.
      if (!e.notFound() || files.status(folder)) throw;
      files.makeFolders(folder);
      write();
    }
    const auto written = files.status(temporary);
    if (!written) throw FileError(QStringLiteral("Lost"), temporary, ENOENT);
    if (beforeRename) beforeRename();
    files.rename(temporary, path);
    // The rename must reach the disk too, or a crash can bring the old file back.
    files.syncFolder(folder);
    return *written;
  } catch (...) {
    removeQuietly(files, temporary);
    throw;
  }
}

}  // namespace

QString FileSystem::uniqueTemporary(const QString& path) {
  return path + QStringLiteral(".%1-%2.tmp").arg(pid()).arg(++writeCounter);
}

QString FileSystem::processTemporary(const QString& path) {
  return path + QStringLiteral(".%1.tmp").arg(pid());
}

bool FileSystem::isTemporaryOf(const QString& name, const QString& fileName) {
  static const QRegularExpression tail(QStringLiteral(R"(^\.\d+(-\d+)?\.tmp$)"));
  return name.size() > fileName.size() && name.startsWith(fileName) &&
         tail.match(QStringView(name).mid(fileName.size())).hasMatch();
}

int FileSystem::removeLeftTemporaries(const QString& path) {
  const QFileInfo file(path);
  int removed = 0;
  try {
    for (const FolderEntry& entry : list(file.path())) {
      // A link or a folder of that name is nothing a writer made.
      if (entry.kind != FileKind::File || !isTemporaryOf(entry.name, file.fileName())) continue;
      try {
        remove(file.path() + QLatin1Char('/') + entry.name);
        ++removed;
      } catch (const FileError&) {
      }
    }
  } catch (const FileError&) {
  }
  return removed;
}

FileStatus FileSystem::replace(const QString& path, std::string_view bytes) {
  return replace(path, bytes, uniqueTemporary(path));
}

FileStatus FileSystem::replace(const QString& path, std::string_view bytes, const QString& temporary,
                               const std::function<void()>& beforeRename) {
  return replaceWith(*this, path, temporary, [&] { writeFlushed(temporary, bytes); }, beforeRename);
}

FileStatus FileSystem::replaceInPieces(const QString& path, const Pieces& pieces, const QString& temporary,
                                       const std::function<void()>& beforeRename) {
  return replaceWith(*this, path, temporary, [&] { writeFlushedInPieces(temporary, pieces); }, beforeRename);
}

bool writeFileAtomically(FileSystem& files, const QString& path, std::string_view bytes, QString* error) {
  try {
    files.replace(path, bytes);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = QString::fromLocal8Bit(e.what());
    return false;
  }
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  return writeFileAtomically(FileSystem::real(), path,
                             std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                             error);
}

}  // namespace vamsu
