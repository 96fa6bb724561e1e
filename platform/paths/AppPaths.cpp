#include "platform/paths/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <ftw.h>
#include <sys/stat.h>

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

namespace {

int closeEntry(const char* path, const struct stat* status, int kind, FTW*) {
  const mode_t mode = status->st_mode & 07777;
  // A folder first, so that one its owner could not enter is walked too.
  if (kind == FTW_D || kind == FTW_DNR) {
    if (mode != 0700) ::chmod(path, 0700);
  } else if (kind == FTW_F && S_ISREG(status->st_mode)) {
    if (mode != 0600) ::chmod(path, 0600);
  }
  return 0;
}

}  // namespace

void closeToOthers() {
  QStringList folders{applicationSupport(), dataFolder(),
                      xdgFolder("XDG_CONFIG_HOME", ".config") + QLatin1Char('/') + QLatin1String(kAppFolder),
                      xdgFolder("XDG_STATE_HOME", ".local/state") + QLatin1Char('/') + QLatin1String(kAppFolder)};
  folders.removeDuplicates();
  for (const QString& folder : folders) {
    ::nftw(QFile::encodeName(folder).constData(), closeEntry, 16, FTW_PHYS | FTW_MOUNT);
  }
}

}  // namespace vamsu::AppPaths
