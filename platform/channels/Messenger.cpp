/*
 * Keeps one handler per channel end and name, and moves calls and replies through the event loop.
 * invoke() picks the handler at once but runs it from a queued event; its answer travels back in a
 * second one. A channel without a handler is answered with MissingHandler by the same queued
 * route.
 */
#include "platform/channels/Messenger.h"

#include <QMetaObject>
#include <QPointer>

namespace vamsu {
namespace {

// Not owned. The destructor clears it when the installed messenger dies, so current() never
// returns that one afterwards.
Messenger* installed = nullptr;

void post(QObject* context, std::function<void()> fn) {
  QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace

Messenger::Messenger(QObject* parent) : QObject(parent) {}

Messenger::~Messenger() {
  if (installed == this) installed = nullptr;
}

Messenger& Messenger::current() {
  if (installed) return *installed;
  static Messenger* processWide = new Messenger();  // lives as long as the process
  return *processWide;
}

void Messenger::setCurrent(Messenger* messenger) { installed = messenger; }

void Messenger::setHandler(const std::string& channel, MethodHandler handler, ChannelEnd end) {
  if (handler) {
    handlers_[{end, channel}] = std::make_shared<MethodHandler>(std::move(handler));
  } else {
    handlers_.erase({end, channel});
  }
}

bool Messenger::hasHandler(const std::string& channel, ChannelEnd end) const {
  return handlers_.count({end, channel}) != 0;
}

void Messenger::invoke(const std::string& channel, const std::string& method, Json arguments,
                       ReplyCallback onReply, ChannelEnd to) {
  auto callback = std::make_shared<ReplyCallback>(std::move(onReply));
  QPointer<Messenger> self(this);
  auto deliver = [self, callback](MethodResult result) {
    // A handler may keep its responder longer than the messenger lives; the reply is then dropped.
    if (!self || !*callback) return;
    post(self, [callback, result = std::move(result)] { (*callback)(result); });
  };

  // Looked up at call time: a handler installed after this call does not receive it, even if the
  // event has yet to run.
  auto it = handlers_.find({to, channel});
  if (it == handlers_.end()) {
    deliver(MissingHandler{});
    return;
  }
  std::shared_ptr<MethodHandler> handler = it->second;
  post(this, [handler, method, arguments = std::move(arguments), deliver] {
    // Shared by all copies of the responder, so the first answer through any copy counts.
    auto answered = std::make_shared<bool>(false);
    (*handler)(method, arguments, [answered, deliver](MethodResult result) {
      if (*answered) return;
      *answered = true;
      deliver(std::move(result));
    });
  });
}

}  // namespace vamsu
