#pragma once

#include <QString>

#include <string>
#include <vector>

#include "platform/channels/Messenger.h"

namespace vamsu {
class FileManager;
}

namespace vamsu::host {

// "vamsu/bestanden": "prullenbak" moves a file to the bin, "toon" shows it
// in the file manager. The argument is the file's full path; anything else
// is answered "pad" / "Geen pad" before the method is looked at, and so is a
// path that is not absolute, or whose entry is a folder outside `folders`
// (links resolved): course files lie anywhere, folders only the app's own.
void handleFileCall(FileManager& files, const std::string& method, const Json& argument,
                    const Responder& respond, const std::vector<QString>& folders);

// The folders whose files the channel bins and shows: the app's data
// folder and the cloud folder.
std::vector<QString> appFolders();

// "vamsu/app": "info" answers the version, the build number and the
// system's name and kernel version.
void handleAppCall(const std::string& method, const Responder& respond);

// "Linux " and the kernel's major.minor, with ".patch" only when it is 1 or
// more: "6.1.0-18-amd64" reads "Linux 6.1".
std::string osText(const QString& kernelVersion);

// The version and build number this executable was configured with.
struct BuildInfo {
  std::string version;
  std::string build;  // empty when the build was given none
  static BuildInfo current();
};

// Installs both handlers; `files` must outlive the messenger's use of them.
void registerFileActions(Messenger& messenger, FileManager& files);
void registerAppChannel(Messenger& messenger);

}  // namespace vamsu::host
