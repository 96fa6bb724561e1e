#pragma once

#include <QString>

namespace vamsu {

// Where TIRLU's own files are: the browsers' host and the GNOME Shell
// extension. The install puts them below the executable's prefix (the host
// in libexec, the extension in the data folder) and the build tree mirrors
// that layout below the build folder, so one rule finds them in both: the
// folder of the executable, then the path from the binaries' folder to
// theirs, fixed when the build is configured. An installed TIRLU therefore
// names its installed files, a TIRLU run from a build names that build's,
// and a copy installed elsewhere (a DESTDIR, a package's staging folder)
// names the files it came with.
class OwnFiles {
 public:
  // `programFolder` is the folder that holds the TIRLU executable.
  explicit OwnFiles(QString programFolder);

  // The files of the running executable.
  static OwnFiles ofThisProgram();

  // The native-messaging host the browsers start.
  QString browserHost() const;
  // The folder of the GNOME Shell extension "tirlu@vamsu.nl".
  QString gnomeExtension() const;

 private:
  QString programFolder_;
};

}  // namespace vamsu
