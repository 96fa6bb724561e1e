/*
 * Registers a folder's Inter font files with Qt, remembering each loaded path so that none is
 * added twice.
 */
#include "app/ui/theme/AppFonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QSet>

namespace vamsu::app {

int loadAppFonts(const QString& folder) {
  static QSet<QString> loaded;
  int added = 0;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("Inter*.otf"), QStringLiteral("Inter*.ttf")},
                                           QDir::Files, QDir::Name)) {
    const QString path = dir.filePath(name);
    if (loaded.contains(path)) continue;
    // A failed load returns -1 and is not remembered, so a later call tries again.
    if (QFontDatabase::addApplicationFont(path) >= 0) {
      loaded.insert(path);
      ++added;
    }
  }
  return added;
}

}  // namespace vamsu::app
