#include "lock/rules/Minutes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vamsu::lock {

std::int64_t clampMinutes(std::int64_t minutes) { return std::clamp<std::int64_t>(minutes, 0, minuteLimit); }

std::int64_t clampMinutes(double minutes) {
  if (std::isnan(minutes)) return 0;
  const double held = std::clamp(std::trunc(minutes), 0.0, static_cast<double>(minuteLimit));
  return static_cast<std::int64_t>(held);
}

std::int64_t minutesCovering(double seconds) {
  const double minutes = std::ceil(seconds / 60.0);
  if (!(minutes >= 1.0)) return 1;
  // Moments from outside can lie absurdly far apart; the count saturates
  // rather than overflowing.
  if (minutes >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(minutes);
}

}  // namespace vamsu::lock
