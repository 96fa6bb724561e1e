#pragma once

#include <cstdint>
#include <optional>

#include "lock/rules/Moments.h"

namespace vamsu::lock {

// A planned boundary for the switch notifications: a pause starts at `at`
// (no block), or block n starts there, blocks numbered from 1. The block
// activities count from 0, so switch block n + 1 is activity block n.
struct Switch {
  Date at;
  std::optional<std::int64_t> block;

  bool operator==(const Switch&) const = default;
};

}  // namespace vamsu::lock
