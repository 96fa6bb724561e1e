#pragma once

#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// The routine lock in force, as the lock state reports it: since when, and
// until when (none: until the user touches out).
struct RoutineLock {
  Moment since;
  std::optional<Moment> until;

  // The same start, and the same end to the millisecond or none in both.
  bool operator==(const RoutineLock& other) const;
};

}  // namespace vamsu::app
