#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/data/lock/ZuveziTap.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// The app side's door to the lock core on "vamsu/zuvezi". No member lets an
// ordinary channel failure through: under the test marker, without a
// handler and on an error of the other side each gives its default, under
// the test marker at once and without sending anything.
class Zuvezi {
 public:
  // Whether the lock core is in use: always, except under the test marker.
  static bool supported();

  // One method with an optional argument map; `done` gets the reply, or
  // null as the default.
  static void call(const std::string& method, Json arguments,
                   std::function<void(const Json&)> done);

  // The touch that launched the app ("laatsteTik"), or none: when the lock
  // core is not in use, on an empty reply, on a failure of the call, and on
  // a reply that is not a touch.
  static void lastTap(std::function<void(std::optional<ZuveziTap>)> done);
};

// Whether this Mac's lock is in use: true unless under the test marker.
namespace MacSlot {
bool active();
}

// Set once at start from MacSlot::active; screens read it to choose their
// tablet-like layout.
bool macLockInUse();
void setMacLockInUse(bool inUse);

}  // namespace vamsu::app
