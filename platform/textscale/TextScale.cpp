/*
 * Rejects, then limits, a raw factor: 0.5 becomes 1.0.
 */
#include "platform/textscale/TextScale.h"

#include <algorithm>
#include <cmath>

namespace vamsu::platform {

std::optional<double> TextScale::within(double raw) {
  // Before the clamp, which would raise -1 to 1.0 and let NaN through.
  if (!std::isfinite(raw) || raw <= 0) return std::nullopt;
  return std::clamp(raw, kLeast, kMost);
}

}  // namespace vamsu::platform
