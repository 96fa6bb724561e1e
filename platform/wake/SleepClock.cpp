#include "platform/wake/SleepClock.h"

#include <cstdint>
#include <ctime>

namespace vamsu {
namespace {

std::int64_t nanosOf(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(ts.tv_nsec);
}

class LinuxSleepClock final : public SleepClock {
 public:
  std::chrono::nanoseconds asleep() const override {
    // Read the monotonic clock first: the boot clock is then read no
    // earlier, so the difference never goes below the true sleep time.
    const std::int64_t monotonic = nanosOf(CLOCK_MONOTONIC);
    const std::int64_t boot = nanosOf(CLOCK_BOOTTIME);
    return std::chrono::nanoseconds(boot - monotonic);
  }
};

}  // namespace

const SleepClock& SleepClock::system() {
  static const LinuxSleepClock clock;
  return clock;
}

}  // namespace vamsu
