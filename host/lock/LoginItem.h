#pragma once

#include <QString>

#include <optional>
#include <string>

namespace vamsu {
class FileSystem;
}

namespace vamsu::host {

// The app as a login item: an XDG autostart entry that starts this
// executable when the user logs in.
class LoginItem {
 public:
  // `entry` is the desktop entry's path, `executable` what it starts;
  // `files` must outlive the item.
  LoginItem(FileSystem& files, QString entry, QString executable);

  // "$XDG_CONFIG_HOME/autostart/<id>.desktop" starting this process's
  // executable, on the machine's own files.
  static LoginItem forThisApp(const std::string& bundleId);

  // Writes the entry (atomically) or removes it; an entry already gone is
  // removed. None when done, else the system's description of the failure.
  std::optional<std::string> set(bool on);

  const QString& entry() const { return entry_; }

  // The entry's text. The path is quoted, so that spaces or characters the
  // desktop would read as its own never change what it starts.
  static QString desktopEntry(const QString& executable);

 private:
  FileSystem& files_;
  QString entry_;
  QString executable_;
};

}  // namespace vamsu::host
