#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vamsu::browser {

// Tells the browsers where TIRLU's native-messaging host is. A browser starts
// a host only when a manifest in its own folder names it and allows the
// calling extension, so TIRLU writes one into every browser folder the user
// has, at every start (the program may have moved since the last).
namespace HostManifests {

enum class Family { Chromium, Firefox };

// A browser TIRLU writes the manifest for: the name the user knows it by,
// its configuration folder (the Chromium family's in the user's
// configuration home, Firefox's in the home folder) and the file names of
// the programs it runs as.
struct Browser {
  const char* name;
  Family family;
  const char* folder;
  std::vector<std::string> programs;
};
const std::vector<Browser>& browsers();

// The manifest's text: the host's name and absolute path, and the extension
// that may start it.
QByteArray manifest(Family family, const QString& hostPath);

// Writes the manifest into `folder` (a browser's "NativeMessagingHosts" or
// "native-messaging-hosts"), making the folder when needed; false when it
// could not be written.
bool writeInto(const QString& folder, Family family, const QString& hostPath);

// Writes it for every browser whose configuration folder exists: the
// Chromium family's in `configHome` (~/.config), Firefox's in `home`
// (~/.mozilla). Answers the files written.
QStringList writeForInstalledBrowsers(const QString& hostPath, const QString& configHome, const QString& home);

// The same for this user, with the running program's own host (see
// `OwnFiles`).
QStringList writeForThisUser();

// The names of the browsers, in the table's order, that hold TIRLU's
// manifest but whose extension never started the host (no note of any of
// their programs in `reached`, see `noteReached`): in them locked websites
// stay open.
QStringList withoutExtension(const QString& configHome, const QString& home, const QString& reached);
// The same for this user.
QStringList withoutExtensionForThisUser();

}  // namespace HostManifests
}  // namespace vamsu::browser
