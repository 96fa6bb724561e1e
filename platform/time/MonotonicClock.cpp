/*
 * Reads CLOCK_MONOTONIC and joins its whole seconds and nanoseconds into one double, so 2 s and
 * 500,000,000 ns come out as 2.5.
 */
#include "platform/time/MonotonicClock.h"

#include <ctime>

namespace vamsu {
namespace {

class SystemMonotonicClock final : public MonotonicClock {
 public:
  double seconds() const override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
};

}  // namespace

const MonotonicClock& MonotonicClock::system() {
  static const SystemMonotonicClock clock;
  return clock;
}

}  // namespace vamsu
