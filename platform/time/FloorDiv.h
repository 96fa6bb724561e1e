#pragma once

#include <cstdint>

namespace vamsu {

// Division that rounds towards minus infinity, so that moments before 1970
// fall into the right second, day or millisecond. `b` must not be zero.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

static_assert(floorDiv(-1, 1000) == -1 && floorDiv(-1000, 1000) == -1 && floorDiv(999, 1000) == 0);

}  // namespace vamsu
