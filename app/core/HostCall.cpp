/*
 * Sends one method call over a platform channel and folds an error, a null answer and a test run
 * into the caller's fallback; an empty `done` means that the answer is not wanted.
 */
#include "app/core/HostCall.h"

#include "app/core/RunModes.h"
#include "platform/channels/MethodChannel.h"

namespace vamsu::app {

void callHost(const std::string& channel, const std::string& method, Json arguments,
              Json fallback, std::function<void(const Json&)> done) {
  if (underTest()) {
    if (done) done(fallback);
    return;
  }
  MethodChannel(channel).invokeMethod(
      method, std::move(arguments),
      [fallback = std::move(fallback), done = std::move(done)](const MethodResult& result) {
        if (!done) return;
        if (result.ok() && !result.value().is_null()) {
          done(result.value());
        } else {
          done(fallback);
        }
      });
}

}  // namespace vamsu::app
