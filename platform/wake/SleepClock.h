#pragma once

#include <chrono>

namespace vamsu {

// How long the machine has been asleep since it booted. Qt tells nothing
// about suspend and resume; a growth of this value between two readings
// means the machine slept in between.
class SleepClock {
 public:
  virtual ~SleepClock() = default;

  virtual std::chrono::nanoseconds asleep() const = 0;

  // This machine: CLOCK_BOOTTIME, which counts through suspend, minus
  // CLOCK_MONOTONIC, which stops during it.
  static const SleepClock& system();
};

}  // namespace vamsu
