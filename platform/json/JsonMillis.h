#pragma once

#include <cstdint>
#include <optional>

#include "platform/json/Json.h"

namespace vamsu {

// The range of moments other devices can represent: 10^8 days either side
// of 1970, in milliseconds.
inline constexpr std::int64_t kMillisLimit = 8'640'000'000'000'000;

// A moment read from JSON as whole milliseconds since 1970: an integer as it
// stands, a fraction rounded half away from zero. None for anything that is
// not a number, not finite, or outside the representable moments.
std::optional<std::int64_t> roundedMillis(const Json& value);

}  // namespace vamsu
