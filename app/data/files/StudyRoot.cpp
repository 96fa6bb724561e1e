/*
 * Holds one shared optional path and emits changed() only when a different value is set.
 */
#include "app/data/files/StudyRoot.h"

namespace vamsu::app {

StudyRoot& StudyRoot::instance() {
  static StudyRoot root;
  return root;
}

void StudyRoot::setPath(std::optional<QString> path) {
  if (path == path_) return;
  path_ = std::move(path);
  emit changed();
}

}  // namespace vamsu::app
