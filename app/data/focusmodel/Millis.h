#pragma once

#include <cstdint>

#include "app/data/focusmodel/Moment.h"

// Moments as they cross a channel or sit in a device setting: whole
// milliseconds since 1970, floored on the way out and rounded on the way in
// (`roundedMillis` in `platform/json/JsonMillis.h`, shared with every other
// moment reader: only a reader of JSON needs it, so the time alone comes
// without the JSON library).
namespace vamsu::app {

// The whole milliseconds of a moment, rounded towards minus infinity (1 µs
// before 1970 is -1).
std::int64_t floorMillis(Moment m);

inline Moment momentOfMillis(std::int64_t ms) { return momentOfMicros(ms * 1000); }

}  // namespace vamsu::app
