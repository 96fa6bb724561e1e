// Draws the app's icon into an icon theme's folders, at build time, with the
// painter the running app draws its window icon with:
//
//   tirlu-icons <theme folder> <icon name> <size>...
//
// writes <theme folder>/<size>x<size>/apps/<icon name>.png for each size.

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

#include "app/ui/paint/LogoPainter.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <theme folder> <icon name> <size>...\n", argv[0]);
    return 2;
  }
  const QString theme = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLatin1(argv[i]).toInt(&ok);
    if (!ok || size < 1 || size > 4096) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
    const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
    if (!QDir().mkpath(folder) || !vamsu::app::appIconImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
