/*
 * Turns a JSON number into whole milliseconds, with one branch for each way the library stores
 * numbers, each checking the range before it converts.
 */
#include "platform/json/JsonMillis.h"

#include <cmath>

namespace vamsu {

std::optional<std::int64_t> roundedMillis(const Json& value) {
  // Tested first because `is_number_integer` is also true for unsigned values.
  if (value.is_number_unsigned()) {
    const auto ms = value.get<std::uint64_t>();
    if (ms > std::uint64_t(kMillisLimit)) return std::nullopt;
    return std::int64_t(ms);
  }
  if (value.is_number_integer()) {
    const auto ms = value.get<std::int64_t>();
    if (ms < -kMillisLimit || ms > kMillisLimit) return std::nullopt;
    return ms;
  }
  if (!value.is_number_float()) return std::nullopt;
  const double x = value.get<double>();
  // Compared before converting: a double far out of range has no integer.
  if (!std::isfinite(x) || std::fabs(x) > double(kMillisLimit)) return std::nullopt;
  // 2.5 becomes 3 and -2.5 becomes -3.
  return std::int64_t(std::llround(x));
}

}  // namespace vamsu
