#pragma once

#include <QDBusConnection>

#include <functional>
#include <optional>

#include "platform/desktop/FileManager.h"

namespace vamsu {

// The freedesktop bin ($XDG_DATA_HOME/Trash with its .trashinfo) and the
// file manager that owns "org.freedesktop.FileManager1" on the session bus.
// When no file manager answers there, the item's folder is opened with
// `openFolder` instead (the desktop's default for folders).
class DesktopFileManager final : public FileManager {
 public:
  static constexpr const char* kService = "org.freedesktop.FileManager1";
  static constexpr const char* kPath = "/org/freedesktop/FileManager1";

  // Without a bus named, the session bus, looked up when a file is first
  // shown.
  explicit DesktopFileManager(std::function<void(const QString& folder)> openFolder,
                              std::optional<QDBusConnection> bus = std::nullopt);

  std::optional<QString> moveToTrash(const QString& path) override;
  void showItem(const QString& path) override;

 private:
  std::optional<QDBusConnection> bus_;
  std::function<void(const QString&)> openFolder_;
};

}  // namespace vamsu
