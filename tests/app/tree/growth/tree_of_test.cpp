/*
 * Checks how logged study minutes and a running session turn into a tree's growth, age, freshness
 * and next stage. The pure functions of TreeOf are tried on tables of numbers first. The Growth
 * tests then put rows, goals and sessions into a fake store and ask TreeOf, which reads that store
 * again at each question, so a test can change the store between two checks. Live time is passed
 * in or worked out from the session at a given moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/app/focus/FakeFocusStore.h"
#include "tests/app/focus/LocalTimes.h"
#include "app/data/tree/TreeOf.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clockChangeDays;
using testing::FakeFocusStore;
using testing::local;
using testing::row;

// Wednesday 13 March 2024 is "today" in these tests.
Moment wed(int h, int m = 0, int s = 0) { return local(2024, 3, 13, h, m, s); }

// The goal is in hours a week, so course(2) asks for 120 minutes. Without a goal the default
// target holds.
CourseGoal course(std::optional<double> goal = std::nullopt) { return {QStringLiteral("c1"), goal}; }

// With the defaults, 50 minutes of focus alternate with 10 of pause. A block and pause of 0 give a
// session that counts on without pauses.
FocusSession sessionOn(const char* courseId, Moment start, std::int64_t block = 50, std::int64_t pause = 10) {
  FocusSession s;
  s.id = QStringLiteral("s");
  s.start = start;
  s.block = block;
  s.pause = pause;
  s.courseId = QString::fromUtf8(courseId);
  return s;
}

class Growth : public ::testing::Test {
 protected:
  Growth() {
    store.setNow(wed(12));
    store.courses = {course(), {QStringLiteral("c2"), std::nullopt}};
  }
  // Declared before trees, which is built on it.
  FakeFocusStore store;
  TreeOf trees{store};
};

TEST(GrowthCurve, GrowthAgeAndWhatComesNext) {
  // Growth runs at 0.7 of x up to 0.1, then climbs faster to meet x at 0.3 and follows it from
  // there: 0.2 lies halfway between 0.07 and 0.3, at 0.185. Outside 0 to 1 the ends hold.
  struct Curve {
    double x;
    double growth;
  } curve[] = {{-1, 0}, {0, 0}, {0.01, 0.007}, {0.1, 0.07}, {0.2, 0.185}, {0.3, 0.3}, {0.65, 0.65}, {1, 1}, {3, 1}};
  for (const auto& c : curve) EXPECT_NEAR(TreeOf::growthOf(c.x), c.growth, 1e-12) << c.x;

  // Age is the time logged beyond the target, at most 480 minutes a day, over span - target. In
  // the first row 5000 + 1000 reach the target of 6000, and of the next day's 900 minutes 480
  // count, out of 54000. The result stops at 1: 480 over 52 - 20 would be 15. A target of 0, or a
  // span no longer than the target, gives 0.
  struct Age {
    std::vector<std::int64_t> days;
    std::int64_t target;
    std::int64_t span;
    double age;
  } ages[] = {
      {{5000, 1000, 900}, 6000, 60000, 480.0 / 54000},
      {{5900, 300}, 6000, 60000, 200.0 / 54000},  // the crossing day counts only beyond the target
      {{7000, 7000}, 6000, 60000, 960.0 / 54000},
      {{1000}, 20, 52, 1.0},
      {{9000}, 0, 60000, 0.0},
      {{9000}, 6000, 6000, 0.0},
  };
  for (const auto& c : ages) EXPECT_DOUBLE_EQ(TreeOf::ageOf(c.days, c.target, c.span), c.age);

  using N = std::optional<TreeNext>;
  // Taken from the curve and not written as 0.007, so that the row stands exactly on the border
  // between two stages.
  const double seedling = TreeOf::growthOf(0.01);
  // The minutes are what is left to the next border: seedling at 60 of 6000, shrub at 600, full at
  // the target itself. With 10 logged that leaves 50 or 590. For a full tree the rest of the age
  // counts: 0.1 * 54000 = 5400. While the border is not reached at least 1 is named, as with the
  // 0.54 minutes left at 0.99999.
  struct Next {
    std::int64_t target, minutes, span;
    double age, growth;
    N next;
  } nexts[] = {
      {6000, 10, 60000, 0, 0.0069, TreeNext::forStage(TreeStage::seedling, 50)},
      {6000, 60, 60000, 0, 0.0069, TreeNext::forStage(TreeStage::seedling, 1)},
      {6000, 10, 60000, 0, seedling, TreeNext::forStage(TreeStage::shrub, 590)},
      {2400, 300, 6240, 0, 0.3, TreeNext::forStage(TreeStage::full, 2100)},
      {6000, 6000, 6000, 0, 1, std::nullopt},
      {0, 0, 60000, 0, 0, std::nullopt},
      {6000, 6000, 60000, 0.16, 1, TreeNext::forResident()},
      {6000, 6000, 60000, 0, 1, std::nullopt},
      {6000, 6000, 60000, 0.9, 1, TreeNext::forStage(TreeStage::old, 5400)},
      {6000, 6000, 60000, 0.99999, 1, TreeNext::forStage(TreeStage::old, 1)},
      {6000, 6000, 60000, 1, 1, std::nullopt},
  };
  for (const auto& c : nexts) {
    EXPECT_EQ(TreeOf::nextOf(c.target, c.minutes, c.span, c.age, c.growth), c.next)
        << c.growth << " " << c.age << " " << (c.next ? c.next->toString().toStdString() : "none");
  }
  EXPECT_EQ(TreeNext::forStage(TreeStage::shrub, 540).toString(), QString("TreeNext.stage(TreeStage.shrub, 540)"));
  EXPECT_EQ(TreeNext::forResident().toString(), QString("TreeNext.resident()"));
}

TEST_F(Growth, AnEmptyPlotWithoutRowsOrLiveTime) {
  const TreeState state = trees.treeOf(course(), 0s);
  EXPECT_EQ(state, TreeState{});
  EXPECT_TRUE(state.emptyPlot());
}

TEST_F(Growth, WeeklyGoalSetsTargetAndSpan) {
  // The target is twenty weeks of the goal, and a seedling takes a hundredth of it: 2 hours give
  // 120 * 20 = 2400 and so 24 minutes. 0.0125 hours are 0.75 minutes, rounded to 1; 0.004 hours
  // are 0.24, rounded to 0, which counts as no goal. So do negative, infinite and NaN goals, which
  // all fall back to a target of 6000.
  struct Case {
    std::optional<double> goal;
    const char* next;
  } cases[] = {
      {std::nullopt, "TreeNext.stage(TreeStage.seedling, 60)"},
      {0.0125, "TreeNext.stage(TreeStage.seedling, 1)"},  // 1 goal minute: target 20
      {0.004, "TreeNext.stage(TreeStage.seedling, 60)"},  // rounds to no goal
      {2, "TreeNext.stage(TreeStage.seedling, 24)"},
      {std::nan(""), "TreeNext.stage(TreeStage.seedling, 60)"},
      {-3, "TreeNext.stage(TreeStage.seedling, 60)"},
      {std::numeric_limits<double>::infinity(), "TreeNext.stage(TreeStage.seedling, 60)"},
  };
  for (const auto& c : cases) {
    const auto next = trees.treeNextOf(course(c.goal), 0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->toString(), QString(c.next)) << (c.goal ? *c.goal : -1);
  }
  store.rows = {row("c1", local(2024, 3, 1, 9), 30, "a")};
  EXPECT_EQ(trees.treeNextOf(course(), 10)->toString(), QString("TreeNext.stage(TreeStage.seedling, 20)"));
  // Negative live minutes count as none: the logged 30 leave 30 to go, where 10 live minutes leave
  // 20.
  EXPECT_EQ(trees.treeNextOf(course(), -10)->toString(), QString("TreeNext.stage(TreeStage.seedling, 30)"));
}

TEST_F(Growth, WeeksThatMetTheGoalRaiseTheTree) {
  const auto weeks = [](std::vector<std::int64_t> perWeek) {
    std::vector<StudyMinutes> rows;
    for (std::size_t i = 0; i < perWeek.size(); ++i) {
      // The first entry falls on Monday 4 March, the week before today's, and each next one a week
      // earlier. None lands in the current week, which is why weekMet stays false below.
      rows.push_back(row("c1", local(QDate(2024, 3, 4).addDays(-7 * int(i + 1)), 9), perWeek[i], "w"));
    }
    return rows;
  };
  // Against a target of 2400, the first two rows both log 240 minutes, a tenth, worth 0.07 on the
  // curve. A single met week lifts that to 0.3. Thirteen weeks log 1560 minutes, 0.65 of the
  // target and past that lift, while the count of met weeks reads 12.
  struct Case {
    const char* what;
    std::vector<StudyMinutes> rows;
    double growth;
    std::int64_t weeksMet;
  } cases[] = {
      {"240 minutes, no week met", weeks({80, 80, 80}), 0.07, 0},
      {"one week met", weeks({120, 60, 60}), 0.3, 1},
      {"thirteen weeks met", weeks(std::vector<std::int64_t>(13, 120)), 0.65, 12},
  };
  for (const auto& c : cases) {
    store.rows = c.rows;
    const TreeState state = trees.treeOf(course(2), 0s);
    EXPECT_DOUBLE_EQ(state.growth, c.growth) << c.what;
    EXPECT_EQ(state.weeksMet, c.weeksMet) << c.what;
    EXPECT_FALSE(state.weekMet) << c.what;
  }
  store.rows = {row("c1", local(2024, 3, 11, 9), 100, "m"), row("c2", wed(9), 100, "x")};
  // 100 + 19 minutes fall one short of 120. The 100 minutes on c2 do not help.
  EXPECT_FALSE(trees.treeOf(course(2), 19min).weekMet);
  const TreeState met = trees.treeOf(course(2), 20min);
  EXPECT_TRUE(met.weekMet) << "live minutes count towards this week";
  EXPECT_EQ(met.weeksMet, 1);

  // This week met before the running session's minutes, beside a week
  // dated after it (a clock ahead elsewhere): each week counts once.
  store.rows = {row("c1", local(2024, 3, 4, 9), 10, "o"), row("c1", local(2024, 3, 11, 9), 130, "m"),
                row("c1", local(2024, 3, 19, 9), 125, "n"), row("c2", wed(9), 500, "x")};
  // The week of 4 March has 10 minutes and is not met; those with 130 and 125 are. All minutes
  // together, 270 of 2400, would give less than 0.3, so the growth comes from the met weeks.
  const TreeState ahead = trees.treeOf(course(2), 5min);
  EXPECT_TRUE(ahead.weekMet);
  EXPECT_EQ(ahead.weeksMet, 2);
  EXPECT_DOUBLE_EQ(ahead.growth, 0.3);
  EXPECT_EQ(trees.treeOf(course(3), 0s).weeksMet, 0) << "no week of three hours";
}

TEST_F(Growth, FreshnessAndAgeCountByLocalDay) {
  store.rows = {row("c1", wed(8), 30, "a"), row("c1", local(2024, 3, 12, 23, 50), 40, "b"),
                row("c2", wed(9), 60, "c")};
  // Today's 30 minutes and the live 90 seconds count. The row of yesterday 23:50 does not,
  // although its 40 minutes run past midnight: a row belongs to the day it starts on.
  EXPECT_DOUBLE_EQ(trees.treeOf(course(), 90s).fresh, (1800.0 + 90) / 120);

  // 900 minutes in two rows of one day count as one day: at most 480.
  store.rows = {row("c1", local(2024, 1, 1, 0, 0), 5000, "a"), row("c1", local(2024, 1, 5, 9), 1000, "b"),
                row("c1", local(2024, 1, 9, 8), 400, "c"), row("c1", local(2024, 1, 9, 20), 500, "d")};
  EXPECT_DOUBLE_EQ(trees.treeOf(course(), 0s).age, 480.0 / 54000);

  // The first row fills the target. The two others lie 23 hours apart on the clock but on one
  // date, so their 600 minutes are capped at 480 together, also when that day is shorter or longer
  // than 24 hours.
  for (const QDate& d : clockChangeDays(2024)) {
    store.rows = {row("c1", local(2024, 1, 1, 0, 0), 6000, "a"), row("c1", local(d, 0, 30), 300, "b"),
                  row("c1", local(d, 23, 30), 300, "c")};
    EXPECT_DOUBLE_EQ(trees.treeOf(course(), 0s).age, 480.0 / 54000) << d.toString().toStdString();
  }
}

TEST_F(Growth, LiveTimeIsCountedFocusSinceThePartBegan) {
  FocusSession parted = sessionOn("c1", wed(9));
  parted.partStart = wed(9, 30);
  FocusSession future = sessionOn("c1", wed(9));
  future.partStart = wed(11);
  // From 9:00 to 10:05 is 65 minutes, less the pause from 9:50 to 10:00 makes 55; at 9:55 the
  // count stands still at 50. After a switch at 9:30 the full 35 minutes count, with no pause
  // taken out. An own session on c2 hides the mirrored one on c1, hence 0 in the last row.
  struct Case {
    const char* what;
    std::optional<FocusSession> own;
    std::optional<FocusSession> mirrored;
    Moment at;
    Duration live;
  } cases[] = {
      {"no session", std::nullopt, std::nullopt, wed(10, 5), 0s},
      {"on the course", sessionOn("c1", wed(9)), std::nullopt, wed(10, 5), 55min},
      {"in a pause", sessionOn("c1", wed(9)), std::nullopt, wed(9, 55), 50min},
      {"after a course switch", parted, std::nullopt, wed(10, 5), 35min},
      {"part start ahead", future, std::nullopt, wed(10, 5), 0s},
      {"another course", sessionOn("c2", wed(9)), std::nullopt, wed(10, 5), 0s},
      {"a course that no longer exists", sessionOn("gone", wed(9)), std::nullopt, wed(10, 5), 0s},
      {"mirrored from another device", std::nullopt, sessionOn("c1", wed(9, 30), 0, 0), wed(10, 5), 35min},
      {"own before mirrored", sessionOn("c2", wed(9)), sessionOn("c1", wed(9)), wed(10, 5), 0s},
  };
  for (const auto& c : cases) {
    store.own = c.own;
    store.mirrored = c.mirrored;
    EXPECT_EQ(trees.liveFor(QStringLiteral("c1"), c.at), c.live) << c.what;
  }
}

TEST_F(Growth, FirstMinuteOfASeedOnAnEmptyPlot) {
  store.own = sessionOn("c1", wed(9));
  const auto first = trees.firstMinuteOf(course(), wed(9, 0, 30));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->elapsed, 30s);
  EXPECT_TRUE(first->moving);
  // The tree shown ahead is the one a full minute of live time would give, whatever has elapsed so
  // far.
  EXPECT_EQ(first->after, trees.treeOf(course(), 60s));
  EXPECT_GT(first->after.growth, 0);

  EXPECT_EQ(trees.firstMinuteOf(course(), wed(9, 1)), std::nullopt) << "from the 60th second on";
  EXPECT_EQ(trees.firstMinuteOf({QStringLiteral("c2"), {}}, wed(9, 0, 30)), std::nullopt) << "another course";

  FocusSession breaking = sessionOn("c1", wed(9));
  // The break starts ten seconds in, so at 9:00:20 the elapsed time is held at 10 s and nothing
  // moves.
  breaking.breaks = {{wed(9, 0, 10), wed(9, 5)}};
  store.own = breaking;
  const auto paused = trees.firstMinuteOf(course(), wed(9, 0, 20));
  ASSERT_TRUE(paused);
  EXPECT_FALSE(paused->moving);
  EXPECT_EQ(paused->elapsed, 10s);

  store.own = sessionOn("c1", wed(9));
  // A single old minute is enough: the plot is no longer empty, so there is no first minute to
  // show.
  store.rows = {row("c1", local(2024, 2, 1, 9), 1, "old")};
  EXPECT_EQ(trees.firstMinuteOf(course(), wed(9, 0, 30)), std::nullopt) << "a course with a logged minute";
}

}  // namespace
}  // namespace vamsu::app
