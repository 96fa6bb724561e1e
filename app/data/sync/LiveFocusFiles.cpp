/*
 * Carries live-focus records over a method channel to the host and turns its replies into futures.
 * A read is settled by the reply or by a time limit, and tells "no record" apart from "not read",
 * a difference LiveFocusSync relies on when it decides whether to keep a device's last record. A
 * save only reports true or false.
 */
#include "app/data/sync/LiveFocusFiles.h"

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/sync/LiveFocusFile.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/json/Json.h"

namespace vamsu::app {

CloudFocusFiles::CloudFocusFiles(Clock& clock, TimerSource& timers) : clock_(clock), timers_(timers) {}

CloudFocusFiles::~CloudFocusFiles() = default;

Future<QString> CloudFocusFiles::deviceName() { return Future<QString>::ready(QStringLiteral("mac")); }

Future<std::optional<std::string>> CloudFocusFiles::read(const std::string& name) {
  Future<std::optional<std::string>> result;
  // The timer holds the result and not `this`, so it can still fail the read after these files are
  // gone.
  const TimerId limit =
      timers_.start(kReadLimit, [result] { result.fail(std::make_exception_ptr(FocusReadFailed())); });
  // The limit runs on the timers these files were given: only while they
  // are there is it theirs to cancel.
  auto answered = bound(this, [this, limit] { timers_.cancel(limit); });
  MethodChannel(channels::kLiveFocus)
      .invokeMethod("wolk", Json(name), [result, answered](const MethodResult& reply) {
        answered();
        if (reply.isMissingHandler()) {
          result.complete(std::nullopt);
        } else if (reply.isError()) {
          result.fail(std::make_exception_ptr(FocusReadFailed()));
        } else if (reply.ok()) {
          const Json& value = reply.value();
          const auto text = value.is_object() ? value.find("tekst") : value.end();
          if (value.is_object() && text != value.end() && text->is_string()) {
            result.complete(text->get<std::string>());
          } else {
            // An answer without text means there is no record, so it is not a failure and
            // LiveFocusSync forgets the device at once.
            result.complete(std::nullopt);
          }
        } else {
          // Not a FocusReadFailed, so LiveFocusSync doesn't count it among the failures that keep
          // a record.
          result.fail(std::make_exception_ptr(std::runtime_error("live focus: method not known")));
        }
      });
  return result;
}

Future<bool> CloudFocusFiles::write(const std::string& name, const std::string& text) {
  Future<bool> result;
  const Json arguments{{"naam", name}, {"tekst", stampFocusText(text, momentOfMicros(clock_.nowMicros()))}};
  MethodChannel(channels::kLiveFocus).invokeMethod("bewaar", arguments, [result](const MethodResult& reply) {
    // Anything but a successful reply holding the boolean true counts as not saved.
    result.complete(reply.ok() && reply.value().is_boolean() && reply.value().get<bool>());
  });
  return result;
}

std::unique_ptr<LiveFocusFiles> cloudFocusFiles(Clock& clock, TimerSource& timers) {
  // The caller has to handle null before building a LiveFocusSync, which calls its files on
  // attach.
  if (underTest() || shotPath().value_or(QString()).size() > 0) return nullptr;
  return std::make_unique<CloudFocusFiles>(clock, timers);
}

}  // namespace vamsu::app
