/*
 * Passes calls for the lock core to the host channel and reads the launching touch from the reply.
 * Parsing is left to ZuveziTap::fromMap, whose type error is caught here so that the caller's
 * `done` still runs, with no touch.
 */
#include "app/data/lock/Zuvezi.h"

#include "app/core/HostCall.h"
#include "app/core/RunModes.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// Stays false until setMacLockInUse runs, so a screen that reads it earlier sees no lock.
bool lockInUse = false;

}  // namespace

bool Zuvezi::supported() { return !underTest(); }

void Zuvezi::call(const std::string& method, Json arguments, std::function<void(const Json&)> done) {
  callHost(channels::kLock, method, std::move(arguments), Json(), std::move(done));
}

void Zuvezi::lastTap(std::function<void(std::optional<ZuveziTap>)> done) {
  if (!supported()) {
    done(std::nullopt);
    return;
  }
  call("laatsteTik", Json(), [done = std::move(done)](const Json& reply) {
    std::optional<ZuveziTap> tap;
    // A null reply, the default given to callHost, is no object and leaves the touch empty.
    if (reply.is_object()) {
      try {
        tap = ZuveziTap::fromMap(reply);
      } catch (const ZuveziTypeError&) {
        // A touch that cannot be read launched nothing the app can show.
      }
    }
    done(tap);
  });
}

bool MacSlot::active() { return !underTest(); }

bool macLockInUse() { return lockInUse; }
void setMacLockInUse(bool inUse) { lockInUse = inUse; }

}  // namespace vamsu::app
