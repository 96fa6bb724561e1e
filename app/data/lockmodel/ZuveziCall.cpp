/*
 * Sends method calls to the lock core and hands each answer back as a Future. ask lets a failed
 * call end as null, while askPassingErrors goes to the channel itself and keeps error answers
 * apart. The two converters turn unset optionals into JSON null for the argument maps.
 */
#include "app/data/lockmodel/ZuveziCall.h"

#include <exception>

#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"

namespace vamsu::app::zuvezi_call {

// The callback completes a copy of the future, so copies must share one result, even when it runs
// before the return.
Future<Json> ask(const char* method, Json arguments) {
  Future<Json> reply;
  Zuvezi::call(method, std::move(arguments), [reply](const Json& value) { reply.complete(value); });
  return reply;
}

Future<Json> askPassingErrors(const char* method) {
  Future<Json> reply;
  MethodChannel(channels::kLock).invokeMethod(method, Json(), [reply](const MethodResult& result) {
    if (result.ok()) {
      reply.complete(result.value());
    } else if (result.isError()) {
      reply.fail(std::make_exception_ptr(ZuveziChannelError(result.error().code, result.error().message)));
    } else {
      // Nobody serves the channel, or not this method: the same to the app.
      reply.complete(Json());
    }
  });
  return reply;
}

Json textOrNull(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json(nullptr);
}

Json millisOrNull(const std::optional<Moment>& moment) {
  return moment ? Json(floorMillis(*moment)) : Json(nullptr);
}

}  // namespace vamsu::app::zuvezi_call
