#pragma once

#include <chrono>

#include "platform/wake/SleepClock.h"

namespace vamsu::testing {

// A machine that sleeps when the test says so.
class FakeSleepClock final : public SleepClock {
 public:
  std::chrono::nanoseconds asleep() const override { return asleep_; }
  void sleep(std::chrono::nanoseconds howLong) { asleep_ += howLong; }

 private:
  std::chrono::nanoseconds asleep_{0};
};

}  // namespace vamsu::testing
