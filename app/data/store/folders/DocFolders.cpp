/*
 * Remembers the chosen category per folder in memory and raises a counter, with a signal, at each
 * choice or folder action.
 */
#include "app/data/store/folders/DocFolders.h"

namespace vamsu::app {

std::optional<QString> DocFolders::chosenCategory(const QString& folder) const {
  const auto found = chosen_.constFind(folder);
  if (found == chosen_.constEnd()) return std::nullopt;
  return *found;
}

void DocFolders::chooseCategory(const QString& folder, const std::optional<QString>& category) {
  if (category) {
    chosen_.insert(folder, *category);
  } else {
    chosen_.remove(folder);
  }
  // Choosing the same category again counts too, so listeners still hear it.
  ++categoryChanges_;
  emit categoryChangesChanged();
}

void DocFolders::bumpFolders() {
  ++folderChanges_;
  emit folderChangesChanged();
}

}  // namespace vamsu::app
