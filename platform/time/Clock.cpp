#include "time/Clock.h"

#include <chrono>

namespace vamsu {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t nowMicros() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  }
};

// Floor division, so moments before 1970 round towards the past as well.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

std::int64_t Clock::nowMillis() const { return floorDiv(nowMicros(), 1000); }

QDateTime Clock::now() const { return QDateTime::fromMSecsSinceEpoch(nowMillis()); }

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace vamsu
