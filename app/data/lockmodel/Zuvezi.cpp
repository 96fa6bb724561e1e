/*
 * Passes calls to the lock core's channel, reads the touch that launched the app, and tells
 * whether the lock is in use.
 */
#include "app/data/lockmodel/Zuvezi.h"

#include "app/core/HostCall.h"
#include "app/core/RunModes.h"
#include "app/data/lockmodel/ZuveziCall.h"
#include "app/data/lockmodel/ZuveziReplies.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

// Stays false until `setMacLockInUse` is called, whatever `MacSlot::active` says, so it must be
// set before screens read it.
bool lockInUse = false;

}  // namespace

bool Zuvezi::supported() { return !underTest(); }

bool Zuvezi::onMacShop() { return !underTest(); }

void Zuvezi::call(const std::string& method, Json arguments, std::function<void(const Json&)> done) {
  callHost(channels::kLock, method, std::move(arguments), Json(), std::move(done));
}

// A null reply means no touch. A reply `fromMap` cannot read fails the future instead, and the
// overload below turns that failure into none.
Future<std::optional<ZuveziTap>> Zuvezi::lastTap() {
  if (!supported()) return Future<std::optional<ZuveziTap>>::ready(std::nullopt);
  return zuvezi_call::ask("laatsteTik").then([](const Json& reply) -> std::optional<ZuveziTap> {
    if (reply.is_null()) return std::nullopt;
    return ZuveziTap::fromMap(reply);
  });
}

void Zuvezi::lastTap(std::function<void(std::optional<ZuveziTap>)> done) {
  // A touch that cannot be read launched nothing the app can show.
  lastTap().listen([done = std::move(done)](const std::optional<ZuveziTap>* tap, std::exception_ptr) {
    // `tap` is null when the future failed.
    done(tap ? *tap : std::nullopt);
  });
}

bool MacSlot::active() { return !underTest(); }

bool macLockInUse() { return lockInUse; }
void setMacLockInUse(bool inUse) { lockInUse = inUse; }

}  // namespace vamsu::app
