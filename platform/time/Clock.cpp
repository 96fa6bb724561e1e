/*
 * Derives milliseconds and local time from the one virtual microsecond reading, so a substituted
 * clock moves them all together.
 */
#include "platform/time/Clock.h"

#include <chrono>

#include "platform/time/FloorDiv.h"

namespace vamsu {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t nowMicros() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

// Floors, so -1 microsecond falls in millisecond -1, not 0.
std::int64_t Clock::nowMillis() const { return floorDiv(nowMicros(), 1000); }

QDateTime Clock::now() const { return QDateTime::fromMSecsSinceEpoch(nowMillis()); }

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace vamsu
