/*
 * Checks that timers on a hand-driven clock fire in due order, and how its time is rounded to
 * milliseconds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeTime.h"

namespace vamsu::testing {
namespace {

using namespace std::chrono_literals;

TEST(FakeTime, FiresInDueOrderWithTheClockAtEachDueTime) {
  FakeTime time(0);
  std::vector<std::pair<int, std::int64_t>> fired;
  time.start(300ms, [&] { fired.emplace_back(3, time.nowMillis()); });
  time.start(100ms, [&] {
    fired.emplace_back(1, time.nowMillis());
    time.start(100ms, [&] { fired.emplace_back(2, time.nowMillis()); });
  });
  const TimerId gone = time.start(150ms, [&] { fired.emplace_back(9, time.nowMillis()); });
  time.cancel(gone);
  // The timer at 100 starts another due at 200, which must fire within this same step; the one at
  // 300 waits.
  time.advance(250ms);
  EXPECT_EQ(fired, (std::vector<std::pair<int, std::int64_t>>{{1, 100}, {2, 200}}));
  time.advance(50ms);
  EXPECT_EQ(fired.back(), (std::pair<int, std::int64_t>{3, 300}));
  EXPECT_EQ(time.pendingTimers(), 0u);
}

TEST(Clock, MillisFloorBefore1970) {
  // -1.5 ms rounds down to -2; plain integer division would give -1.
  FakeTime time(-1500);  // 1.5 ms before 1970
  EXPECT_EQ(time.nowMillis(), -2);
}

}  // namespace
}  // namespace vamsu::testing
