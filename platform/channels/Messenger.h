#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/channels/MethodResult.h"

namespace vamsu {

// Answers one call. May be called later than the handler returns (the
// handler can keep it), but at most once; later calls are ignored.
using Responder = std::function<void(MethodResult)>;

// Serves the calls of one channel.
using MethodHandler =
    std::function<void(const std::string& method, const Json& arguments, Responder respond)>;

using ReplyCallback = std::function<void(const MethodResult&)>;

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

  // Installs the handler of a channel, replacing any earlier one; an empty
  // handler removes it.
  void setHandler(const std::string& channel, MethodHandler handler);
  bool hasHandler(const std::string& channel) const;

  void invoke(const std::string& channel, const std::string& method, Json arguments,
              ReplyCallback onReply);

 private:
  // Handlers are shared so that a handler replaced while one of its calls is
  // queued still answers that call.
  std::map<std::string, std::shared_ptr<MethodHandler>> handlers_;
};

}  // namespace vamsu
