#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <time.h>

#include <vector>

#include "platform/time/MomentTimers.h"
#include "tests/support/FakeTime.h"

namespace vamsu {
namespace {

std::int64_t kernelMicros(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

// Runs the event loop until the flag is set or the time is up.
bool waitFor(const bool& flag, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!flag && waited.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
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
    EXPECT_FALSE(fired) << "never within the call";
    ASSERT_TRUE(waitFor(fired, 2000));
    EXPECT_GE(firedAt, due);
    EXPECT_LT(firedAt - due, 500'000);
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
  EXPECT_TRUE(waitFor(past, 2000));
  bool later = false;
  MomentTimers::system().at(KernelClock::realtime, kernelMicros(CLOCK_REALTIME) + 100'000, [&] { later = true; });
  EXPECT_TRUE(waitFor(later, 2000));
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
  time.setMicros(2'000'000'000);
  time.advance(std::chrono::seconds(3000));
  EXPECT_EQ(fired, (std::vector<std::string>{"wall 3000", "delay", "wall 5000"}));
  EXPECT_EQ(time.pendingTimers(), 0u);
}

}  // namespace
}  // namespace vamsu
