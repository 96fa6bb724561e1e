/*
 * Forwards calls and handler registration to a messenger under the stored name and end.
 */
#include "platform/channels/MethodChannel.h"

namespace vamsu {

MethodChannel::MethodChannel(std::string name, Messenger* messenger, ChannelEnd end)
    : name_(std::move(name)), messenger_(messenger), end_(end) {}

Messenger& MethodChannel::messenger() const {
  // Resolved on each use, so a channel without its own messenger follows a later setCurrent(). A
  // messenger passed in must outlive the channel.
  return messenger_ ? *messenger_ : Messenger::current();
}

void MethodChannel::invokeMethod(const std::string& method, Json arguments,
                                 ReplyCallback onReply) const {
  messenger().invoke(name_, method, std::move(arguments), std::move(onReply), end_);
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) const {
  messenger().setHandler(name_, std::move(handler), end_);
}

}  // namespace vamsu
