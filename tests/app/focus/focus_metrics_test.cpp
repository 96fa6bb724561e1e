/*
 * Checks the statistics computed from study rows: longest and average session, session count,
 * streak, change against last week, and the spread of minutes over the day. The free functions get
 * rows directly, while FocusMetrics gets them through a fake store and adds the choice of week or
 * course. Rows with the same session id are summed before sessions are compared. Several tests run
 * on the days the clocks change, because days and weeks must follow the local calendar and not a
 * fixed number of hours.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "tests/app/focus/FakeFocusStore.h"
#include "tests/app/focus/LocalTimes.h"
#include "app/data/focusmodel/FocusMetrics.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clockChangeDays;
using testing::FakeFocusStore;
using testing::local;
using testing::row;

// Wednesday 13 March 2024.
Moment wed(int h, int m = 0) { return local(2024, 3, 13, h, m); }

// In the first case s1 adds up to 30 + 20 = 50 across two courses, so the average is (50 + 10) / 2
// = 30 over two sessions. In the second, 25 / 2 = 12.5 rounds up to 13. No sessions gives no value
// rather than zero, except for the count.
TEST(FocusMetrics, RowsOfOneSessionCountAsOneSession) {
  using Rows = std::vector<StudyMinutes>;
  struct Case {
    const char* what;
    Rows rows;
    std::optional<std::int64_t> longest;
    std::optional<std::int64_t> average;
    std::int64_t count;
  } cases[] = {
      {"two rows of one session",
       {row("a", wed(9), 30, "s1"), row("b", wed(10), 20, "s1"), row("a", wed(11), 10, "s2")}, 50, 30, 2},
      {"halves round up", {row("a", wed(9), 10, "s1"), row("a", wed(10), 15, "s2")}, 15, 13, 2},
      {"no session id or no minute counts for nothing",
       {row("a", wed(9), 100), row("a", wed(10), 0, "s1"), row("a", wed(11), 5, "s2")}, 5, 5, 1},
      {"nothing", {}, std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(longestOf(c.rows), c.longest) << c.what;
    EXPECT_EQ(averageOf(c.rows), c.average) << c.what;
    EXPECT_EQ(sessionCountOf(c.rows), c.count) << c.what;
  }
}

TEST(FocusMetrics, TheWeekRunsFromMondayThroughToday) {
  // Inside the week lie 20, 40 and 30 minutes, hence three sessions, a longest of 40 and an
  // average of 30.
  FakeFocusStore store;
  store.rows = {row("a", local(2024, 3, 10, 20), 90, "sun"),  // last week's Sunday
                row("a", local(2024, 3, 11, 0, 5), 20, "mon"), row("b", wed(8), 40, "wed"),
                row("a", wed(23), 30, "late"),                 // later today still counts
                row("a", local(2024, 3, 14, 9), 60, "thu")};   // tomorrow does not
  const FocusMetrics metrics(store);
  EXPECT_EQ(metrics.sessionsThisWeekAt(wed(12)), 3);
  EXPECT_EQ(metrics.longestThisWeekAt(wed(12)), 40);
  EXPECT_EQ(metrics.averageThisWeekAt(wed(12)), 30);
  // The longest per course looks beyond this week, so the 90 minutes of last Sunday count here.
  EXPECT_EQ(metrics.longestFor("a"), 90);
  EXPECT_EQ(metrics.longestFor("c"), std::nullopt);
  // The following Monday starts a week without rows, which gives no average.
  EXPECT_EQ(metrics.averageThisWeekAt(local(2024, 3, 18, 12)), std::nullopt);
}

// A day without study so far does not break the streak: counting may start at yesterday. The first
// case therefore gives 3 for Tuesday, Monday and Sunday, while a streak that ended on Monday gives
// 0 on Wednesday.
TEST(FocusMetrics, StreakCountsDaysInARowUpToTodayOrYesterday) {
  const Moment now = wed(14);
  struct Case {
    const char* what;
    std::vector<Moment> starts;
    std::int64_t streak;
  } cases[] = {
      {"yesterday and the two days before, none yet today",
       {local(2024, 3, 12, 23, 50), local(2024, 3, 11, 0, 10), local(2024, 3, 10, 12)}, 3},
      {"today only", {wed(8)}, 1},
      {"today and yesterday", {wed(8), local(2024, 3, 12, 9)}, 2},
      {"nothing today or yesterday", {local(2024, 3, 11, 9), local(2024, 3, 10, 9)}, 0},
      {"a gap ends it", {wed(8), local(2024, 3, 11, 9)}, 1},
      {"later today counts as today", {wed(20), local(2024, 3, 12, 9)}, 2},
  };
  for (const auto& c : cases) {
    std::vector<StudyMinutes> rows;
    // The shared session id does no harm, since the streak looks at the days on which rows start.
    for (std::size_t i = 0; i < c.starts.size(); ++i) rows.push_back(row("a", c.starts[i], 25, "s"));
    EXPECT_EQ(streakOf(rows, now), c.streak) << c.what;
  }
  const std::vector<StudyMinutes> empty = {row("a", wed(8), 0, "s"), row("a", local(2024, 3, 12, 8), 30)};
  EXPECT_EQ(streakOf(empty, now), 0) << "rows without a minute or a session id";

  // Stepping back by 24 hours would go wrong here. From 0:30 after a 23-hour day it lands two
  // dates back and skips a day; from 23:30 on a 25-hour day it lands on the same date again.
  for (const QDate& d : clockChangeDays(2024)) {
    const std::vector<StudyMinutes> rows = {row("a", local(d.addDays(1), 0, 30), 20, "x"),
                                            row("a", local(d, 23, 30), 20, "y"),
                                            row("a", local(d.addDays(-1), 0, 10), 20, "z")};
    EXPECT_EQ(streakOf(rows, local(d.addDays(1), 22)), 3) << d.toString().toStdString();
  }
}

TEST(FocusMetrics, WeekChangeComparesWithLastWeekUpToTheSameMoment) {
  // Seen from Wednesday 10:00, half of this row had passed a week earlier: 60 of its 120 minutes.
  // With Monday's 60 that makes 120 to compare with, so 150 this week is 30 ahead and 20 is 100
  // behind.
  const StudyMinutes lastWed = row("a", local(2024, 3, 6, 9), 120, "w");
  const StudyMinutes lastMon = row("b", local(2024, 3, 4, 9), 60, "m");
  // Without an end the row's span comes from its minutes, so its share is again 60 and 100 - 60
  // gives 40.
  StudyMinutes openEnded = lastWed;
  openEnded.end.reset();
  // This row starts half an hour after the compared moment. It adds nothing to the sum, yet its
  // presence means there is a last week to compare with, so the result is 10 and not empty.
  const StudyMinutes laterLastWed = row("a", local(2024, 3, 6, 10, 30), 45, "l");
  struct Case {
    const char* what;
    std::vector<StudyMinutes> rows;
    std::optional<std::int64_t> delta;
  } cases[] = {
      {"equal", {row("a", local(2024, 3, 11, 9), 120, "t"), lastWed, lastMon}, std::nullopt},
      {"ahead", {row("a", local(2024, 3, 11, 9), 150, "t"), lastWed, lastMon}, 30},
      {"behind", {row("a", wed(8), 20, "t"), lastWed, lastMon}, -100},
      {"no end: start plus minutes", {row("a", local(2024, 3, 11, 9), 100, "t"), openEnded}, 40},
      {"started after then: counts in no share", {row("a", wed(8), 10, "t"), laterLastWed}, 10},
      {"nothing last week", {row("a", local(2024, 3, 11, 9), 500, "t")}, std::nullopt},
      {"rows without sessions count too", {row("a", wed(8), 90), row("a", local(2024, 3, 5, 9), 60)}, 30},
  };
  for (const auto& c : cases) {
    FakeFocusStore store;
    store.rows = c.rows;
    // An empty result stands for two things: no difference, and no rows last week.
    EXPECT_EQ(FocusMetrics(store).weekDeltaAt(wed(10)), c.delta) << c.what;
  }

  // A week with a clock change in it: "then" is the same local time a week
  // earlier, not 168 hours earlier.
  for (const QDate& d : clockChangeDays(2024)) {
    FakeFocusStore store;
    // A week earlier at 10:00, 60 of the 120 minutes had passed, so 61 this week leaves 1. Going
    // back 168 hours would land at 9:00 or 11:00 and give 61 or -59.
    const QDate before = d.addDays(-1);
    store.rows = {row("a", local(before, 9), 120, "w"), row("a", local(before.addDays(7), 8), 61, "t")};
    EXPECT_EQ(FocusMetrics(store).weekDeltaAt(local(before.addDays(7), 10)), 1) << d.toString().toStdString();
  }
}

TEST(FocusMetrics, DayShapeSpreadsMinutesOverClockHours) {
  // This row has no end, so its 30 minutes run from 6:45 and fall half in hour 6 and half in hour
  // 7.
  StudyMinutes open = row("a", local(2024, 3, 8, 6, 45), 30, "s4");
  open.end.reset();
  // Just four rows qualify as sessions: s9 has no minutes and the last row has no session id.
  std::vector<StudyMinutes> rows = {row("a", wed(9, 30), 60, "s1"), row("a", local(2024, 3, 12, 12), 75, "s2"),
                                    row("a", local(2024, 3, 11, 14, 30), 30, "s3"), open,
                                    row("a", local(2024, 3, 10, 11), 0, "s9"), row("a", local(2024, 3, 9, 20), 60)};
  EXPECT_EQ(dayShapeOf(rows), std::nullopt) << "four sessions are not enough";

  // The fifth session makes the shape available. Its end lies 25 hours after its start, and the
  // expected 15 minutes in hour 8 show that such an end is passed over in favour of the minutes.
  StudyMinutes tooLong = row("a", local(2024, 3, 7, 8, 0), 15, "s5");
  tooLong.end = tooLong.start + 25h;
  rows.push_back(tooLong);
  const auto shape = dayShapeOf(rows);
  ASSERT_TRUE(shape);
  // s1 is split at 10:00 into 30 and 30, and s2 at 13:00 into 60 and 15.
  std::array<double, 24> expected{};
  expected[6] = 15;
  expected[7] = 15;
  expected[8] = 15;
  expected[9] = 30;
  expected[10] = 30;
  expected[12] = 60;
  expected[13] = 15;
  expected[14] = 30;
  EXPECT_EQ(shape->hours, expected);
  EXPECT_EQ(shape->part, DayPart::morning) << "morning and afternoon tie at 105; the earlier part wins";
  // Shades are relative to the busiest hour, here 60 minutes at noon, so 30 minutes gives 0.5. The
  // empty shape below must give zeros although its busiest hour is 0.
  const auto shades = shape->shades();
  EXPECT_DOUBLE_EQ(shades[12], 1.0);
  EXPECT_DOUBLE_EQ(shades[9], 0.5);
  EXPECT_DOUBLE_EQ(shades[0], 0.0);
  EXPECT_EQ(DayShape{}.shades(), (std::array<double, 24>{}));

  FakeFocusStore store;
  store.rows = rows;
  // The 500 minutes of the other course must not leak into the shape of "a", and one session is
  // too few for a shape of its own.
  store.rows.push_back(row("b", wed(22), 500, "other"));
  EXPECT_EQ(FocusMetrics(store).dayShapeAt("a"), shape);
  EXPECT_EQ(FocusMetrics(store).dayShapeAt("b"), std::nullopt);
}

TEST(FocusMetrics, DayShapeOnTheDaysTheClocksChange) {
  for (const QDate& d : clockChangeDays(2024)) {
    const Moment from = local(d);
    const Moment to = nextLocalMidnight(from);
    // This is 1380 or 1500 on these days, and 1440 on an ordinary one.
    const std::int64_t minutes = (to - from) / 1min;
    std::vector<StudyMinutes> rows;
    // Five ids are needed to reach the minimum number of sessions.
    for (const char* id : {"1", "2", "3", "4", "5"}) {
      StudyMinutes r = row("a", from, minutes, id);
      r.end = to;
      rows.push_back(r);
    }
    const auto shape = dayShapeOf(rows);
    ASSERT_TRUE(shape);
    EXPECT_DOUBLE_EQ(std::accumulate(shape->hours.begin(), shape->hours.end(), 0.0), 5.0 * double(minutes));
    int skipped = 0;
    int repeated = 0;
    // Five full days put 5 * 60 = 300 minutes in an ordinary clock hour. The hour that is jumped
    // over stays at 0, and the one that occurs twice collects 600.
    for (double h : shape->hours) {
      skipped += h == 0;
      repeated += h == 600;
      EXPECT_TRUE(h == 0 || h == 300 || h == 600) << h;
    }
    EXPECT_EQ(skipped, minutes < 1440 ? 1 : 0) << d.toString().toStdString();
    EXPECT_EQ(repeated, minutes > 1440 ? 1 : 0) << d.toString().toStdString();
  }
}

}  // namespace
}  // namespace vamsu::app
