/*
 * Divides with floorDiv because plain division would turn -1500 µs into -1 ms instead of -2.
 */
#include "app/data/focusmodel/Millis.h"

#include "platform/time/FloorDiv.h"

namespace vamsu::app {

std::int64_t floorMillis(Moment m) { return floorDiv(microsOf(m), 1000); }

}  // namespace vamsu::app
