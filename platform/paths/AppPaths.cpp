#include "platform/paths/AppPaths.h"

#include <QDir>

#include "platform/files/FileSystem.h"

namespace vamsu::AppPaths {
namespace {

QString xdgFolder(const char* variable, const char* fallbackUnderHome) {
  const QString set = qEnvironmentVariable(variable);
  // XDG base directories must be absolute; a relative one is ignored.
  if (!set.isEmpty() && QDir::isAbsolutePath(set)) return QDir::cleanPath(set);
  return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome);
}

// The app's folders hold the study with the mailbox's secret and the
// settings: a folder made here is open to its owner only.
QString made(const QString& folder) {
  try {
    FileSystem::real().makeFolders(folder);
  } catch (const FileError&) {
    // Whoever uses the folder says what failed.
  }
  return folder;
}

const char* const kAppFolder = "TIRLU";

}  // namespace

QString applicationSupport() {
  return made(xdgFolder("XDG_DATA_HOME", ".local/share") + QLatin1Char('/') +
              QLatin1String(kAppFolder));
}

QString dataFolder() {
  const QString demo = qEnvironmentVariable("VAMSU_DATA");
  if (!demo.isEmpty()) return made(demo);
  return applicationSupport();
}

QString cloudContainer() {
  return xdgFolder("XDG_DATA_HOME", ".local/share") + QLatin1Char('/') +
         QLatin1String(kAppFolder) + QStringLiteral("/iCloud");
}

QString standardPreferencesFile() {
  return made(xdgFolder("XDG_CONFIG_HOME", ".config") + QLatin1Char('/') +
              QLatin1String(kAppFolder)) +
         QStringLiteral("/voorkeuren.json");
}

QString groupPreferencesFile() {
  return made(xdgFolder("XDG_CONFIG_HOME", ".config") + QLatin1Char('/') +
              QLatin1String(kAppFolder)) +
         QStringLiteral("/groep.json");
}

QString autostartFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config") + QStringLiteral("/autostart"); }

}  // namespace vamsu::AppPaths
