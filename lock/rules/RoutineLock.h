#pragma once

#include <optional>

#include "lock/rules/Moments.h"

namespace vamsu::lock {

// The weekly routine lock in force at a moment. The rules only ask whether
// one is present; the routines themselves are kept by the planning.
struct RoutineLock {
  Date since;
  std::optional<Date> until;  // none: until a touch-out

  bool operator==(const RoutineLock&) const = default;
};

}  // namespace vamsu::lock
