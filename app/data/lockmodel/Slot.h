#pragma once

#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziResults.h"

namespace vamsu::app {

// The lock channel of the phone build, "vamsu/slot". Nothing serves it on
// this platform, so its members give their defaults; they do not look at
// the test marker, and every failure of the call gives the default.
namespace Slot {

// The installed apps.
Future<std::vector<SlotApp>> apps();
// The lock status.
Future<std::optional<SlotStand>> stand();

}  // namespace Slot
}  // namespace vamsu::app
