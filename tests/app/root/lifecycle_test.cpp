/*
 * Drives AppLifecycle with a fake time and a fake sleep clock and counts its signals with spies.
 * The sleep is set before the time advances, because it is noticed when the poll next fires. The
 * window test uses a real QWidget and lets events run between a change and its count. The last
 * test reads the machine's real sleep clock instead.
 */
#include <QCoreApplication>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"
#include "app/ui/lifecycle/AppLifecycle.h"
#include "platform/wake/SleepClock.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::FakeSleepClock;
using testing::FakeTime;

void settle() {
  // Handling one event may post another, so a single pass might leave a window change half
  // delivered.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

TEST(AppLifecycleTest, ASleepOfTheMachineIsAResume) {
  FakeTime time;
  FakeSleepClock sleep;
  QWidget window;
  AppLifecycle lifecycle(&window, sleep, time, time);
  QSignalSpy resumed(&lifecycle, &AppLifecycle::resumed);

  // The count is cumulative. A sleep of 900 ms stays under the threshold, exactly 1 s reaches it,
  // and a poll without new sleep adds nothing.
  struct Step {
    std::chrono::milliseconds slept;
    int resumes;
  } steps[] = {{0ms, 0}, {900ms, 0}, {1s, 1}, {0ms, 1}, {8h, 2}};
  for (const auto& s : steps) {
    sleep.sleep(s.slept);
    time.advance(AppLifecycle::kSleepPoll);
    EXPECT_EQ(resumed.count(), s.resumes) << s.slept.count();
  }

  lifecycle.dispose();
  sleep.sleep(1h);
  time.advance(1min);
  EXPECT_EQ(resumed.count(), 2);
  EXPECT_EQ(time.pendingTimers(), 0u);
}

// Started at any moment, the poll reads the sleep clock on the clock's
// multiples of five seconds, where the app's other timers fall too.
TEST(AppLifecycleTest, ThePollFallsOnTheClocksMultiplesOfFiveSeconds) {
  FakeTime time(1'700'000'003'137'000);
  FakeSleepClock sleep;
  QWidget window;
  AppLifecycle lifecycle(&window, sleep, time, time);
  QSignalSpy resumed(&lifecycle, &AppLifecycle::resumed);
  struct Step {
    std::chrono::milliseconds wait;
    // The clock starts 3.137 s past a multiple of five, so 1862 ms reach 4.999 s and one more
    // millisecond the poll at 5 s; the next falls at 10 s. The 2 s of sleep before each step
    // exceed the threshold, so the count depends on the poll alone.
    int resumes;
  } steps[] = {{1862ms, 0}, {1ms, 1}, {4999ms, 1}, {1ms, 2}};
  for (const auto& s : steps) {
    sleep.sleep(2s);
    time.advance(s.wait);
    EXPECT_EQ(resumed.count(), s.resumes) << time.nowMicros();
  }
}

TEST(AppLifecycleTest, TheWindowShownAndHiddenAndTheAppComingToTheFront) {
  FakeTime time;
  FakeSleepClock sleep;
  QWidget window;
  window.resize(300, 200);
  AppLifecycle lifecycle(&window, sleep, time, time);
  QSignalSpy shown(&lifecycle, &AppLifecycle::shown);
  QSignalSpy hidden(&lifecycle, &AppLifecycle::hidden);
  QSignalSpy resumed(&lifecycle, &AppLifecycle::resumed);

  window.show();
  window.activateWindow();
  settle();
  EXPECT_EQ(shown.count(), 1);
  EXPECT_GE(resumed.count(), 1) << "an active window makes the application active";

  window.showMinimized();
  settle();
  EXPECT_EQ(hidden.count(), 1);
  window.showNormal();
  settle();
  EXPECT_EQ(shown.count(), 2);
  window.hide();
  settle();
  EXPECT_EQ(hidden.count(), 2);
  window.hide();
  settle();
  EXPECT_EQ(hidden.count(), 2) << "hiding twice is one hide";
}

TEST(SleepClockTest, TheMachinesSleepHoldsStillWhileAwake) {
  const auto first = SleepClock::system().asleep();
  const auto second = SleepClock::system().asleep();
  EXPECT_GE(first.count(), 0);
  // The two kernel clocks are read one after the other: their difference
  // may wobble by the time between the reads, never by a second.
  EXPECT_LT(std::chrono::abs(second - first), AppLifecycle::kSleepThreshold);
}

}  // namespace
}  // namespace vamsu::app
