#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <future>
#include <memory>
#include <utility>

#include "platform/notifications/NotificationCenter.h"

namespace vamsu {

// Runs `call(center)` on the centre's thread: at once when already there,
// else queued to it, without waiting.
template <typename Call>
void onCenter(NotificationCenter& center, Call call) {
  QObject* home = center.home();
  if (QThread::currentThread() == home->thread()) {
    call(center);
  } else {
    QMetaObject::invokeMethod(home, [&center, call]() mutable { call(center); }, Qt::QueuedConnection);
  }
}

// Waits for one answer of the centre from any thread. Off the centre's
// thread the call is handed over to it and this thread blocks until the
// answer; on its thread a local event loop runs until the answer comes. The
// centre's thread never waits for another thread here.
//
// `call` receives the centre and the callback that completes the wait; the
// centre must answer exactly once.
template <typename T, typename Call>
T awaitCenter(NotificationCenter& center, Call call) {
  struct Wait {
    std::promise<T> promise;
    QEventLoop* loop = nullptr;
  };
  auto wait = std::make_shared<Wait>();
  std::future<T> answer = wait->promise.get_future();
  const auto complete = [wait](T value) {
    wait->promise.set_value(std::move(value));
    if (wait->loop) wait->loop->quit();
  };
  if (QThread::currentThread() == center.home()->thread()) {
    call(center, complete);
    if (answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      QEventLoop loop;
      wait->loop = &loop;
      loop.exec();
      wait->loop = nullptr;
    }
    return answer.get();
  }
  onCenter(center, [call, complete](NotificationCenter& c) mutable { call(c, complete); });
  return answer.get();
}

}  // namespace vamsu
