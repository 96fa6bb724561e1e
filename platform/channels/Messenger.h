#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/channels/MethodResult.h"

namespace vamsu {

// Answers one call. May be called later than the handler returns (the
// handler can keep it), but at most once; later calls are ignored.
using Responder = std::function<void(MethodResult)>;

// Serves the calls of one channel.
using MethodHandler =
    std::function<void(const std::string& method, const Json& arguments, Responder respond)>;

using ReplyCallback = std::function<void(const MethodResult&)>;

// The two ends of one channel name. App calls the executable, which serves
// the name; a few names also carry calls the other way (the lock channel's
// "tik"), which App serves on the same name without taking the
// executable's place.
enum class ChannelEnd { Executable, App };

// The registry of named method channels joining App and the executable in
// one process. Both sides live on the UI thread: a call is delivered to its
// handler from the event loop and the reply comes back the same way, so a
// caller never sees its reply before invoke() has returned.
class Messenger : public QObject {
  Q_OBJECT

 public:
  explicit Messenger(QObject* parent = nullptr);
  ~Messenger() override;

  // The messenger that channels use when none is named. The engine owns one
  // for the process; tests may install their own.
  static Messenger& current();
  static void setCurrent(Messenger* messenger);

  // Installs the handler of one end of a channel, replacing any earlier one
  // of that end; an empty handler removes it. Without an end named, the
  // executable's.
  void setHandler(const std::string& channel, MethodHandler handler,
                  ChannelEnd end = ChannelEnd::Executable);
  bool hasHandler(const std::string& channel, ChannelEnd end = ChannelEnd::Executable) const;

  // Calls the handler of one end; without an end named, the executable's.
  void invoke(const std::string& channel, const std::string& method, Json arguments,
              ReplyCallback onReply, ChannelEnd to = ChannelEnd::Executable);

 private:
  // Handlers are shared so that a handler replaced while one of its calls is
  // queued still answers that call.
  std::map<std::pair<ChannelEnd, std::string>, std::shared_ptr<MethodHandler>> handlers_;
};

}  // namespace vamsu
