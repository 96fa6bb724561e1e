#pragma once

#include <QObject>

#include <deque>
#include <functional>

#include "app/core/Future.h"

namespace vamsu::app {

// The one serial queue every step on the study waits in: one step at a
// time, and never inside the call that queued it. It knows nothing of what
// the steps do.
class CommitQueue : public QObject {
  Q_OBJECT

 public:
  template <typename T>
  Future<T> serial(std::function<Future<T>()> action);

  // Whether a queued step is running or waiting.
  bool busy() const { return running_ || !queue_.empty(); }

 private:
  void post(std::function<void()> fn);
  void pump();

  std::deque<std::function<Future<Done>()>> queue_;
  bool running_ = false;
  bool pumping_ = false;
  bool pumpPosted_ = false;
};

}  // namespace vamsu::app
