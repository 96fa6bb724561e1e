#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace vamsu::browser {

// Tells the browsers where TIRLU's native-messaging host is. A browser starts
// a host only when a manifest in one of its folders names it and allows the
// calling extension, so TIRLU writes one for every browser the user has, at
// every start (the program may have moved since the last). The package and
// an install below /usr or /opt also put one in each browser's system-wide
// folder (dist/HostManifests.cmake), for every user at once.
namespace HostManifests {

enum class Family { Chromium, Firefox };

// The folders a user's browsers are found by, all absolute: the home folder,
// the configuration home ($XDG_CONFIG_HOME, ~/.config) and the folders of
// PATH.
struct UserPlaces {
  QString home;
  QString configHome;
  QStringList searchPath;

  // This user's, from the environment; a PATH entry that is not absolute
  // would depend on the folder TIRLU was started in, and is left out.
  static UserPlaces ofThisUser();
};

// A folder below the home folder or below the configuration home.
struct Place {
  enum class Base { home, config };
  Base base;
  const char* path;
  QString in(const UserPlaces& places) const;
};

// A browser TIRLU writes the manifest for: the name the user knows it by;
// the folder it reads this user's host manifests from; the files its first
// start makes in the folders it may keep its profiles in (any of them there
// means it has run); the commands that start it, as found on PATH; and the
// file names of the programs it runs as, as the host notes them (see
// `noteReached`).
struct Browser {
  const char* name;
  Family family;
  Place hosts;
  std::vector<Place> firstStartFiles;
  std::vector<std::string> commands;
  std::vector<std::string> programs;
};
const std::vector<Browser>& browsers();

// The browsers of the table that this user has: one of their commands is an
// executable file in a folder of the search path, or one of their profile
// files exists. In the table's order.
std::vector<const Browser*> installed(const UserPlaces& places);

// The manifest's text: the host's name and absolute path, and the extension
// that may start it.
QByteArray manifest(Family family, const QString& hostPath);

// Writes the manifest into `folder` (a browser's "NativeMessagingHosts" or
// "native-messaging-hosts"), making the folder when needed; false when it
// could not be written. A manifest already as it should be is left alone.
bool writeInto(const QString& folder, Family family, const QString& hostPath);

// Writes it for every browser this user has, into the folder that browser
// reads, and takes away TIRLU's manifest from the folder of a browser the
// user no longer has when the host it names is gone. Answers the files
// written.
QStringList writeFor(const UserPlaces& places, const QString& hostPath);

// The same for this user, with the running program's own host (see
// `OwnFiles`).
QStringList writeForThisUser();

// The names of the browsers this user has, in the table's order, whose
// extension never started the host (no note of any of their programs in
// `reached`, see `noteReached`): in them locked websites stay open. Whether
// a manifest is in place does not matter: TIRLU writes it at its start.
QStringList withoutExtension(const UserPlaces& places, const QString& reached);
// The same for this user.
QStringList withoutExtensionForThisUser();

}  // namespace HostManifests
}  // namespace vamsu::browser
