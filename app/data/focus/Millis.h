#pragma once

#include <cstdint>
#include <optional>

#include "app/data/focus/Moment.h"
#include "platform/json/Json.h"

// Moments as they cross a channel or sit in a device setting: whole
// milliseconds since 1970, floored on the way out and rounded on the way in.
namespace vamsu::app {

// The range of moments other devices can represent: 10^8 days either side of 1970.
inline constexpr std::int64_t kMillisLimit = 8'640'000'000'000'000;

// The whole milliseconds of a moment, rounded towards minus infinity (1 µs
// before 1970 is -1).
std::int64_t floorMillis(Moment m);

// Whole milliseconds of a number, rounded half away from zero; empty when
// the value is not a number, not finite or out of range.
std::optional<std::int64_t> roundedMillis(const Json& v);

inline Moment momentOfMillis(std::int64_t ms) { return momentOfMicros(ms * 1000); }

}  // namespace vamsu::app
