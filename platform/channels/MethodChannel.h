#pragma once

#include <string>

#include "platform/channels/Messenger.h"

namespace vamsu {

// A named channel on a messenger: the caller's and the server's view of one
// end of a name, the executable's unless another is named. Cheap to copy; it
// holds no state of its own.
class MethodChannel {
 public:
  explicit MethodChannel(std::string name, Messenger* messenger = nullptr,
                         ChannelEnd end = ChannelEnd::Executable);

  const std::string& name() const { return name_; }

  void invokeMethod(const std::string& method, Json arguments, ReplyCallback onReply) const;
  void setMethodCallHandler(MethodHandler handler) const;

 private:
  Messenger& messenger() const;

  std::string name_;
  Messenger* messenger_;
  ChannelEnd end_;
};

}  // namespace vamsu
