/*
 * Equality for locks: `has_value` is compared first, so once `until` is set both ends can be
 * dereferenced.
 */
#include "app/data/routines/RoutineLock.h"

#include "app/data/focusmodel/Millis.h"

namespace vamsu::app {

bool RoutineLock::operator==(const RoutineLock& other) const {
  if (since != other.since || until.has_value() != other.until.has_value()) return false;
  return !until || floorMillis(*until) == floorMillis(*other.until);
}

}  // namespace vamsu::app
