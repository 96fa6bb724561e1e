#pragma once

namespace vamsu {

// Seconds on a clock that only moves forward, for measuring intervals:
// setting the wall clock does not shift it. Injectable so that tests step
// time by hand. Safe to read from any thread.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;

  virtual double seconds() const = 0;

  // CLOCK_MONOTONIC, the clock Qt's timers follow.
  static const MonotonicClock& system();
};

}  // namespace vamsu
