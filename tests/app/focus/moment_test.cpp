/*
 * Checks the conversion between moments and local clock time, and arithmetic at the edges of the
 * 64-bit range. The first test needs a time zone that changes its clocks.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/app/focus/LocalTimes.h"
#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {
namespace {

using testing::clockChangeDays;
using testing::local;

TEST(Moment, MidnightsAndClockHoursOnTheDaysTheClocksChange) {
  const auto days = clockChangeDays(2024);
  ASSERT_EQ(days.size(), 2u) << "the zone should change its clocks twice a year";
  for (const QDate& d : days) {
    const Moment next = nextLocalMidnight(local(d, 12));
    EXPECT_EQ(localDateOf(next), d.addDays(1)) << d.toString().toStdString();
    // One microsecond earlier must still be the old day, which proves that midnight is exact.
    EXPECT_EQ(localDateOf(next - Duration(1)), d) << d.toString().toStdString();
    for (int h = 0; h < 24; ++h) {
      const Moment m = local(d, h, 30);
      const LocalClock c = localClockOf(m);
      EXPECT_EQ(localDateOf(m), d);
      EXPECT_EQ(c.minute, 30);
      // When the hour reads back unchanged, the moment an hour before must differ, or the second
      // of two equal times was chosen. Otherwise the hour was skipped, and the result lies one
      // hour after the previous half hour.
      if (c.hour == h) {
        const LocalClock hourBefore = localClockOf(m - kHour);
        EXPECT_FALSE(hourBefore.hour == h && localDateOf(m - kHour) == d)
            << "a repeated " << h << ":30 is the first of the two";
      } else {
        EXPECT_EQ(m, local(d, h - 1, 30) + kHour) << "a skipped " << h << ":30 is read before the jump";
      }
    }
  }
}

// Results that do not fit stay at the nearest limit, whereas signed overflow would be undefined.
TEST(Moment, ArithmeticSaturatesInsteadOfOverflowing) {
  const Moment top = momentOfMicros(std::numeric_limits<std::int64_t>::max());
  const Moment bottom = momentOfMicros(std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(later(top, kDay), top);
  EXPECT_EQ(earlier(bottom, kDay), bottom);
  EXPECT_EQ(between(bottom, top), Duration::max());
  EXPECT_EQ(between(top, bottom), Duration::min());
  EXPECT_EQ(times(kHour, std::numeric_limits<std::int64_t>::max()), Duration::max());
  EXPECT_EQ(times(kHour, -3), -3 * kHour);
  EXPECT_EQ(localClockOf(momentOfMicros(-1)).second, 59) << "before 1970 a moment falls in the second it began";
}

}  // namespace
}  // namespace vamsu::app
