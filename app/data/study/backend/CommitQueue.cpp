#include "app/data/study/backend/CommitQueue.h"

#include <QMetaObject>

#include "app/data/study/ServiceHooks.h"

// The serial queue: one step at a time, never inside the call that queued it.
namespace vamsu::app {

void CommitQueue::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

template <typename T>
Future<T> CommitQueue::serial(std::function<Future<T>()> action) {
  Future<T> result;
  queue_.push_back([action = std::move(action), result]() -> Future<Done> {
    Future<T> step;
    try {
      step = action();
    } catch (...) {
      step = Future<T>::failed(std::current_exception());
    }
    step.forward(result);
    return step.settled();
  });
  // A step never starts inside the call that queued it.
  if (!running_ && !pumping_ && !pumpPosted_) {
    pumpPosted_ = true;
    post([this] {
      pumpPosted_ = false;
      pump();
    });
  }
  return result;
}

void CommitQueue::pump() {
  if (pumping_) return;
  pumping_ = true;
  while (!running_ && !queue_.empty()) {
    auto step = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    // A step that finishes at once lets this loop go on; one that finishes
    // later starts the loop again itself.
    step().listen(this, [this](const Done*, std::exception_ptr) {
      running_ = false;
      if (!pumping_) pump();
    });
  }
  pumping_ = false;
}

// The kinds of answer queued steps give.
template Future<Done> CommitQueue::serial<Done>(std::function<Future<Done>()>);
template Future<bool> CommitQueue::serial<bool>(std::function<Future<bool>()>);
template Future<OpOutcome> CommitQueue::serial<OpOutcome>(std::function<Future<OpOutcome>()>);

}  // namespace vamsu::app
