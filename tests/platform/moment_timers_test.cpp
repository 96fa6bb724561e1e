/*
 * Checks timers set for a moment on a clock instead of for a delay, first on the system's own
 * clocks with the event loop running, then on a fake clock that the test moves by hand. The kernel
 * tests read the clock in microseconds, add or subtract to get a due moment, and run the loop
 * until the callback has set its flag. The callbacks write to locals of the test, so a timer has
 * to have fired or been cancelled before those go.
 */
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <time.h>

#include <vector>

#include "platform/time/MomentTimers.h"
#include "tests/support/FakeTime.h"
#include "tests/support/Waiting.h"

namespace vamsu {
namespace {

// The seconds are widened to 64 bits before they are multiplied, and what is below a microsecond
// is dropped: 2 s and 1,999 ns read as 2,000,001.
std::int64_t kernelMicros(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// Runs the event loop until the flag is set, however long a busy machine
// takes.
bool waitFor(const bool& flag) {
  testing::waitUntil([&] { return flag; });
  return flag;
}

TEST(MomentTimers, KernelTimersFireAtTheirMomentOnBothClocks) {
  for (const auto& [clock, kernelId] : {std::pair{KernelClock::realtime, CLOCK_REALTIME},
                                        std::pair{KernelClock::boottime, CLOCK_BOOTTIME}}) {
    // A copy: clang takes no structured binding into a lambda.
    const clockid_t id = kernelId;
    const std::int64_t due = kernelMicros(id) + 80'000;
    bool fired = false;
    std::int64_t firedAt = 0;
    MomentTimers::system().at(clock, due, [&] {
      fired = true;
      firedAt = kernelMicros(id);
    });
    // An ordinary timer of the same delay: on a busy machine the event loop
    // comes to both late, and to both at about the same time.
    bool twinFired = false;
    // Read on the same clock as firedAt, so that the two can be subtracted.
    std::int64_t twinAt = 0;
    QTimer::singleShot(80, [&] {
      twinFired = true;
      twinAt = kernelMicros(id);
    });
    EXPECT_FALSE(fired) << "never within the call";
    ASSERT_TRUE(waitFor(fired));
    ASSERT_TRUE(waitFor(twinFired));
    EXPECT_GE(firedAt, due);
    EXPECT_LT(firedAt - twinAt, 500'000) << "later than an ordinary timer of the same delay";
  }
}

TEST(MomentTimers, APastMomentFiresOnTheNextTurnAndACancelledOneNever) {
  bool past = false;
  bool cancelled = false;
  MomentTimers::system().at(KernelClock::realtime, kernelMicros(CLOCK_REALTIME) - 5'000'000, [&] { past = true; });
  const TimerId id =
      MomentTimers::system().at(KernelClock::realtime, kernelMicros(CLOCK_REALTIME) + 30'000, [&] { cancelled = true; });
  MomentTimers::system().cancel(id);
  EXPECT_FALSE(past);
  EXPECT_TRUE(waitFor(past));
  bool later = false;
  // Due at least 70 ms after the cancelled one: once this has fired, the cancelled timer would
  // have had its turn too.
  MomentTimers::system().at(KernelClock::realtime, kernelMicros(CLOCK_REALTIME) + 100'000, [&] { later = true; });
  EXPECT_TRUE(waitFor(later));
  EXPECT_FALSE(cancelled);
}

TEST(FakeTimeMoments, SettingTheClockPastAMomentFiresItAtOnce) {
  testing::FakeTime time(1'000'000'000);
  std::vector<std::string> fired;
  time.at(KernelClock::realtime, 5'000'000'000, [&] { fired.push_back("wall 5000"); });
  time.at(KernelClock::realtime, 3'000'000'000, [&] { fired.push_back("wall 3000"); });
  time.start(std::chrono::milliseconds(1'000'000), [&] { fired.push_back("delay"); });
  time.setMicros(4'000'000'000);
  EXPECT_EQ(fired, std::vector<std::string>{"wall 3000"}) << "a delay does not follow the wall clock";
  // Setting the clock back must not fire "wall 3000" again. From 2,000 s, an advance of 3,000 s
  // ends exactly at 5,000 s, so a moment that is just reached counts as due; the delay of 1,000 s
  // runs out on the way and comes first.
  time.setMicros(2'000'000'000);
  time.advance(std::chrono::seconds(3000));
  EXPECT_EQ(fired, (std::vector<std::string>{"wall 3000", "delay", "wall 5000"}));
  EXPECT_EQ(time.pendingTimers(), 0u);
}

}  // namespace
}  // namespace vamsu
