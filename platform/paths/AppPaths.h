#pragma once

#include <QString>

namespace vamsu {

// Where TIRLU keeps its files on this machine. Every function reads the
// environment at the moment of the call.
namespace AppPaths {

// Application Support: $XDG_DATA_HOME/TIRLU (~/.local/share/TIRLU by
// default), created on first use.
QString applicationSupport();

// The folder of device settings and the study: VAMSU_DATA when it is set and
// not empty, else Application Support. Created on first use.
QString dataFolder();

// The cloud folder that stands in for the app's iCloud container:
// $XDG_DATA_HOME/TIRLU/iCloud. Not created here.
QString cloudContainer();

// The executable's standard preferences and the lock's shared preferences:
// typed JSON files in $XDG_CONFIG_HOME/TIRLU (~/.config/TIRLU).
QString standardPreferencesFile();
QString groupPreferencesFile();

// The user's autostart folder, $XDG_CONFIG_HOME/autostart (~/.config/
// autostart). Not created here.
QString autostartFolder();

// Closes the app's own folders to everyone but their owner, as the app
// makes them now: every folder in Application Support, the data folder,
// $XDG_CONFIG_HOME/TIRLU and $XDG_STATE_HOME/TIRLU becomes 0700 and every
// file 0600, so that what an older version made open to others (0755 and
// 0644) is closed at the next start, not at its first write. Links are not
// followed, and a folder mounted inside (a synchronised cloud folder) is
// not entered. Failures are skipped.
void closeToOthers();

}  // namespace AppPaths
}  // namespace vamsu
