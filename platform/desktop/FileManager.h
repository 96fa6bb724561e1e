#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vamsu {

// The user's bin and file manager.
class FileManager {
 public:
  virtual ~FileManager() = default;

  // Moves the item to the user's bin; none on success, else the system's
  // description of the failure (the item then stays where it was).
  virtual std::optional<QString> moveToTrash(const QString& path) = 0;

  // Opens a file manager window on the item's folder with the item selected.
  // Does not wait for the file manager.
  virtual void showItem(const QString& path) = 0;
};

}  // namespace vamsu
