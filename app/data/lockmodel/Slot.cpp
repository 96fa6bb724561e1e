/*
 * Asks the lock channel for the apps and the status. Both calls go through `ask`, which turns a
 * failed result into null, so the readers in `zuvezi_replies` meet one kind of absence.
 */
#include "app/data/lockmodel/Slot.h"

#include "app/data/lockmodel/ZuveziReplies.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

namespace vamsu::app::Slot {
namespace {

// The reply, or null on any failure.
Future<Json> ask(const char* method) {
  Future<Json> reply;
  // The callback completes its own copy of `reply`, which works because copies share one result.
  MethodChannel(channels::kSlot).invokeMethod(method, Json(), [reply](const MethodResult& result) {
    reply.complete(result.ok() ? result.value() : Json());
  });
  return reply;
}

}  // namespace

Future<std::vector<SlotApp>> apps() {
  return ask("apps").then([](const Json& reply) { return zuvezi_replies::apps(reply); });
}

Future<std::optional<SlotStand>> stand() {
  return ask("stand").then([](const Json& reply) { return zuvezi_replies::slotStand(reply); });
}

}  // namespace vamsu::app::Slot
