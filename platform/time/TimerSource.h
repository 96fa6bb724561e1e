#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vamsu {

using TimerId = std::uint64_t;

// One-shot timers on the UI thread, injectable so that tests advance time
// by hand. A timer that is cancelled, or whose source is gone, never fires.
class TimerSource {
 public:
  virtual ~TimerSource() = default;

  virtual TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
  virtual void cancel(TimerId id) = 0;

  // Qt's precise timers on the running event loop.
  static TimerSource& system();
};

}  // namespace vamsu
