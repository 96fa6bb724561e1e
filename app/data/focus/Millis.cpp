/*
 * Converts between moments and whole milliseconds, refusing numbers outside kMillisLimit.
 */
#include "app/data/focus/Millis.h"

#include <cmath>

#include "platform/time/FloorDiv.h"

namespace vamsu::app {

std::int64_t floorMillis(Moment m) { return floorDiv(microsOf(m), 1000); }

std::optional<std::int64_t> roundedMillis(const Json& v) {
  // Unsigned goes first because is_number_integer() accepts it too, and a value above the signed
  // range would turn negative if read as signed.
  if (v.is_number_unsigned()) {
    const auto ms = v.get<std::uint64_t>();
    if (ms > std::uint64_t(kMillisLimit)) return std::nullopt;
    return std::int64_t(ms);
  }
  if (v.is_number_integer()) {
    const auto ms = v.get<std::int64_t>();
    if (ms < -kMillisLimit || ms > kMillisLimit) return std::nullopt;
    return ms;
  }
  if (!v.is_number_float()) return std::nullopt;
  const double x = v.get<double>();
  if (!std::isfinite(x) || std::fabs(x) > double(kMillisLimit)) return std::nullopt;
  return std::int64_t(std::llround(x));
}

}  // namespace vamsu::app
