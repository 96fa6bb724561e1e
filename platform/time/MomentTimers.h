#pragma once

#include <cstdint>
#include <functional>

#include "platform/time/TimerSource.h"

namespace vamsu {

// The kernel clock a moment is read on.
enum class KernelClock {
  realtime,  // the wall clock, microseconds since 1970
  boottime,  // microseconds since the boot, sleep included
};

// One-shot timers at a moment of a kernel clock, on the UI thread. Unlike a
// delay, a wall moment is kept when the machine sleeps and when someone sets
// the clock: a timer whose moment the clock is set past fires at once.
class MomentTimers {
 public:
  virtual ~MomentTimers() = default;

  virtual TimerId at(KernelClock clock, std::int64_t micros, std::function<void()> fire) = 0;
  // A timer that is cancelled, or whose source is gone, never fires.
  virtual void cancel(TimerId id) = 0;

  // Kernel timers (timerfd) watched on the running event loop.
  static MomentTimers& system();
};

}  // namespace vamsu
