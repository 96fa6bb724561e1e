#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/notifications/NotificationCenter.h"

namespace vamsu {

namespace center_wait {

// Set when the application's event loop is about to stop: the centre's
// thread answers nothing after that, so a wait that is still open ends with
// no answer instead of holding its thread (and the pool that joins it at
// exit) for ever.
inline std::atomic<bool> quitting{false};

inline void watchQuit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { quitting = true; }, Qt::DirectConnection);
    }
  });
}

inline bool over() { return quitting || QCoreApplication::closingDown(); }

}  // namespace center_wait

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
// centre must answer exactly once. Once the application quits, what has not
// been answered yet is `T{}`: "no answer".
template <typename T, typename Call>
T awaitCenter(NotificationCenter& center, Call call) {
  struct Wait {
    std::promise<T> promise;
    QEventLoop* loop = nullptr;
  };
  center_wait::watchQuit();
  auto wait = std::make_shared<Wait>();
  std::future<T> answer = wait->promise.get_future();
  const auto ready = [&answer](std::chrono::milliseconds within) {
    return answer.wait_for(within) == std::future_status::ready;
  };
  const auto complete = [wait](T value) {
    wait->promise.set_value(std::move(value));
    if (wait->loop) wait->loop->quit();
  };
  if (QThread::currentThread() == center.home()->thread()) {
    call(center, complete);
    if (!ready(std::chrono::milliseconds(0))) {
      // A loop started after the application quit returns at once.
      QEventLoop loop;
      wait->loop = &loop;
      loop.exec();
      wait->loop = nullptr;
    }
    return ready(std::chrono::milliseconds(0)) ? answer.get() : T{};
  }
  if (center_wait::over()) return T{};
  onCenter(center, [call, complete](NotificationCenter& c) mutable { call(c, complete); });
  // In slices, to see the application quit meanwhile.
  while (!ready(std::chrono::milliseconds(50))) {
    if (center_wait::over()) return T{};
  }
  return answer.get();
}

}  // namespace vamsu
