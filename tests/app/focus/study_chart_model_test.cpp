/*
 * Checks how study sessions become a chart, and how figures about study time are put into words.
 * In the chart tests, sessions and courses go through daySeries, which lays out one ChartDay per
 * calendar day with a place on the axis and coloured parts. Its days then feed weeklyAt,
 * chartSteps and chartViewOf, which choose bars per day or per week, their edges and titles, and
 * the top of the scale. The FigureTexts tests compare whole sentences in several languages. The
 * app language is shared by all of them, so both fixtures put it back to Dutch after each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/data/chart/StudyChartModel.h"
#include "app/data/chart/FigureTexts.h"
#include "app/data/study/StudyRows.h"
#include "app/l10n/AppLocalizations.h"
#include "tests/app/focus/FakeFocusStore.h"
#include "tests/app/focus/LocalTimes.h"

namespace vamsu::app {
namespace {

using testing::local;

// Thursday 3 April 2025; this week's Monday is 31 March, and the clocks
// went forward on Sunday 30 March.
const QDate kToday(2025, 4, 3);
// The Monday of the week that holds kToday. Expected week-aligned axes are counted from here,
// because such an axis runs to the Sunday after today.
const QDate kMonday(2025, 3, 31);

// Builds a row that starts on the full hour. A null course leaves courseId unset, which stands for
// time without a course. The start is divided by 1000 because the row keeps milliseconds, while
// microsOf gives microseconds.
StudySession session(const char* course, QDate day, int minutes, int hour = 10) {
  StudySession s;
  if (course) s.courseId = QString::fromLatin1(course);
  s.startedMs = microsOf(local(day, hour)) / 1000;
  s.minutes = minutes;
  s.sessionId = QStringLiteral("s");
  return s;
}

// Leaves shortName unset when none is given, so that a test can see the chart fall back on the
// full name.
Course course(const char* id, const char* name, int color, const char* shortName = nullptr) {
  Course c;
  c.id = QString::fromLatin1(id);
  c.name = QString::fromLatin1(name);
  if (shortName) c.shortName = QString::fromLatin1(shortName);
  c.color = color;
  return c;
}

// A course's color is an index into the first list: 0 gives 0xff000001 and 1 gives 0xff000002. The
// separate last colour is the one expected for time without a known course.
const ChartPalette kPalette{{0xff000001, 0xff000002, 0xff000003}, 0xff999999};

class StudyChartModel : public ::testing::Test {
 protected:
  void SetUp() override { useAppLocale("nl"); }
  void TearDown() override { useAppLocale("nl"); }
  // Only the first has a short name, so parts are expected as "AN" and "Biologie".
  std::vector<Course> courses{course("a", "Analyse", 0, "AN"), course("b", "Biologie", 1)};
};

// Week and month end today and count back 7 and 30 days, today included. The longer periods start
// on a Monday and fill whole weeks: 13, 26 and 52 up to the Sunday after today.
TEST_F(StudyChartModel, PeriodsStartWhereTheirAxisBegins) {
  struct Case {
    ChartPeriod period;
    QDate start;
    bool endsToday;
  } cases[] = {
      {ChartPeriod::week, QDate(2025, 3, 28), true},
      {ChartPeriod::month, QDate(2025, 3, 5), true},
      {ChartPeriod::months3, QDate(2025, 1, 6), false},
      {ChartPeriod::months6, QDate(2024, 10, 7), false},
      {ChartPeriod::year, QDate(2024, 4, 8), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(startAt(c.period, kToday), c.start) << periodName(c.period).toStdString();
    EXPECT_EQ(endsToday(c.period), c.endsToday) << periodName(c.period).toStdString();
    // Days on the axis run through today; a week-aligned axis keeps the
    // rest of the week's room.
    const std::vector<StudySession> rows{session("a", kToday, 30)};
    const DaySeries s = daySeries(rows, courses, kPalette, QStringLiteral("a"), c.period, kToday, 700);
    ASSERT_FALSE(s.days.empty());
    EXPECT_EQ(s.days.front().day, c.start);
    EXPECT_EQ(s.days.back().day, kToday);
    // The number of day slots on the axis, with the end exclusive. For the week that is 28 March
    // up to 4 April, so 7 slots of 100, and the first day sits in the middle of its slot at x =
    // 50.
    const double slotCount = static_cast<double>(c.start.daysTo(c.endsToday ? kToday.addDays(1) : kMonday.addDays(7)));
    EXPECT_DOUBLE_EQ(s.days.front().x, 700 / slotCount / 2);
  }
}

// With no period chosen, the oldest row decides where the axis begins, rounded down to its Monday
// and kept between 6 and 16 weeks. A row from this week alone still gives 35 + 7 = 42 days. The
// Wednesday row starts the axis two days earlier, for 63 days. The row 200 days back is cut off at
// 105 + 7 = 112 days.
TEST_F(StudyChartModel, TheDefaultAxisHoldsSixToSixteenWeeks) {
  struct Case {
    const char* what;
    QDate row;
    QDate start;
  } cases[] = {
      {"only this week", kToday, kMonday.addDays(-35)},
      {"eight weeks back, on a Wednesday", kMonday.addDays(-54), kMonday.addDays(-56)},
      {"two hundred days back", kToday.addDays(-200), kMonday.addDays(-105)},
  };
  for (const Case& c : cases) {
    const std::vector<StudySession> rows{session("a", c.row, 30), session("a", kToday, 10)};
    const DaySeries s = daySeries(rows, courses, kPalette, QStringLiteral("a"), std::nullopt, kToday, 700);
    EXPECT_TRUE(s.any) << c.what;
    EXPECT_EQ(s.first, c.start) << c.what;
    EXPECT_EQ(s.days.front().day, c.start) << c.what;
    // Slots run through this week's Sunday, although the series stops at today. Dividing by the
    // number of days in the series would make the spacing too wide.
    const double n = static_cast<double>(c.start.daysTo(kMonday) + 7);
    EXPECT_DOUBLE_EQ(s.days[1].x - s.days[0].x, 700 / n) << c.what;
  }
}

// The flag any tells whether the course has rows at all, not whether they fall inside the period.
// A row 400 days old therefore gives a chart of seven empty days, with the scale at its lowest top
// of 60, while rows of another course alone give none.
TEST_F(StudyChartModel, NoRowNoChartAndRowsBeforeThePeriodStillMakeOne) {
  const std::vector<StudySession> none{session("b", kToday, 30)};
  EXPECT_FALSE(daySeries(none, courses, kPalette, QStringLiteral("a"), std::nullopt, kToday, 700).any);
  const std::vector<StudySession> old{session("a", kToday.addDays(-400), 30)};
  const DaySeries s = daySeries(old, courses, kPalette, QStringLiteral("a"), ChartPeriod::week, kToday, 700);
  EXPECT_TRUE(s.any);
  EXPECT_EQ(s.days.size(), 7u);
  EXPECT_EQ(chartViewOf(s.days).top, 60);
}

// Passing no course asks for all of them together. The two rows of course b add up to 20 + 10 = 30
// minutes in one part. The unnamed part gets 15 + 5 = 20 and comes last, even though one of its
// rows stands second in the input.
TEST_F(StudyChartModel, PartsFollowTheCoursesAndTimeWithoutOne) {
  const std::vector<StudySession> rows{session("b", kToday, 20), session("gone", kToday, 15),
                                       session("a", kToday, 30), session(nullptr, kToday, 5),
                                       session("b", kToday, 10, 14)};
  const DaySeries s = daySeries(rows, courses, kPalette, std::nullopt, ChartPeriod::week, kToday, 700);
  const ChartDay& day = s.days.back();
  ASSERT_EQ(day.parts.size(), 3u);
  EXPECT_EQ(day.parts[0], (ChartPart{0xff000002, 30, "Biologie"}));
  EXPECT_EQ(day.parts[1], (ChartPart{0xff000001, 30, "AN"}));
  // A deleted course's rows and rows without a course: the unnamed part.
  EXPECT_EQ(day.parts[2], (ChartPart{0xff999999, 20, QString()}));
  // With all courses shown, minutes without a course are already in the unnamed part, so they must
  // not be counted here as well.
  EXPECT_EQ(day.general, 0);
}

// Sessions start at hour 0 because that is where counting in blocks of 24 hours goes wrong. After
// the skipped hour on 30 March, midnight lies an hour short of a whole number of such blocks, and
// the session would land on the day before. With 600 over 30 days a slot is 20 wide, so the
// centres are 10, 30, 50 and so on.
TEST_F(StudyChartModel, WholeDaysAcrossTheSpringClockChange) {
  std::vector<StudySession> rows;
  for (QDate d(2025, 3, 27); d <= kToday; d = d.addDays(1)) rows.push_back(session("a", d, 30, 0));
  // A minute after midnight on each day, also the day the clock skips an hour.
  const DaySeries s = daySeries(rows, courses, kPalette, QStringLiteral("a"), ChartPeriod::month, kToday, 600);
  ASSERT_EQ(s.days.size(), 30u);
  for (std::size_t i = 0; i < s.days.size(); ++i) {
    EXPECT_EQ(s.days[i].day, QDate(2025, 3, 5).addDays(static_cast<int>(i)));
    EXPECT_DOUBLE_EQ(s.days[i].x, i * 20.0 + 10);
    EXPECT_EQ(s.days[i].parts.empty(), s.days[i].day < QDate(2025, 3, 27)) << i;
  }
}

// Two courses that share a short name become one part, since a reader could not tell them apart.
// This week's bar holds 20 + 25 = 45 minutes and takes the colour of course b, which has the
// larger share. The year has 364 slots over 1200, about 3.3 per day, which is narrow enough for
// weekly bars.
TEST_F(StudyChartModel, WeeksMergeNamesAndTheCurrentWeekKeepsItsWidth) {
  std::vector<Course> twins{course("a", "Wiskunde A", 0, "WI"), course("b", "Wiskunde B", 1, "WI")};
  const std::vector<StudySession> rows{session("a", kMonday, 20), session("b", kMonday.addDays(1), 25),
                                       session("a", kMonday.addDays(-7), 40)};
  const DaySeries s = daySeries(rows, twins, kPalette, std::nullopt, ChartPeriod::year, kToday, 1200);
  ASSERT_TRUE(weeklyAt(s.days));
  const std::vector<ChartStep> steps = chartSteps(s.days, true);
  ASSERT_EQ(steps.size(), 52u);
  const double a = dayWidthOf(s.days);
  const ChartStep& last = steps.back();
  ASSERT_EQ(last.parts.size(), 1u);
  EXPECT_EQ(last.parts[0].name, "WI");
  EXPECT_EQ(last.parts[0].minutes, 45);
  EXPECT_EQ(last.parts[0].color, 0xff000002u);
  // The series ends on Thursday; its bar reaches the axis's end.
  EXPECT_DOUBLE_EQ(last.right - last.left, 7 * a);
  // Compared with a tolerance, because the edge comes from sums of a day width that has no exact
  // binary value.
  EXPECT_NEAR(last.right, 1200, 1e-9);
  EXPECT_EQ(last.title, QString::fromUtf8("31 mrt \u2013 6 apr"));
  // The month is written once when the week stays inside it, and twice when it crosses into the
  // next.
  EXPECT_EQ(steps[steps.size() - 2].title, QString::fromUtf8("24 \u2013 30 mrt"));
  const ChartView view = chartViewOf(s.days);
  EXPECT_TRUE(view.weekly);
  EXPECT_EQ(view.top, 60);
}

// Seven slots of 100 are wide enough for a bar per day, and a bar spans its whole slot, from 0 to
// 100 for the first. The 125 minutes push the top of the scale beyond 60, to 180.
TEST_F(StudyChartModel, DailyStepsAndTheScale) {
  const std::vector<StudySession> rows{session("a", kToday, 125)};
  const DaySeries s = daySeries(rows, courses, kPalette, QStringLiteral("a"), ChartPeriod::week, kToday, 700);
  EXPECT_FALSE(weeklyAt(s.days));
  const std::vector<ChartStep> steps = chartSteps(s.days, false);
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_DOUBLE_EQ(steps[0].left, 0);
  EXPECT_DOUBLE_EQ(steps[0].right, 100);
  EXPECT_EQ(steps.back().title, fmtDay(kToday.startOfDay()));
  EXPECT_EQ(chartViewOf(s.days).top, 180);
  // One day has no spacing: it counts as weekly and its step has no width.
  const std::vector<ChartDay> one{s.days.back()};
  EXPECT_EQ(dayWidthOf(one), 0);
  EXPECT_TRUE(weeklyAt(one));
  EXPECT_EQ(chartSteps(one, true).front().right, chartSteps(one, true).front().left);
}

// A range names what its two ends share just once, at the end. The year appears when the ends lie
// in different years.
TEST_F(StudyChartModel, TitlesAndRanges) {
  EXPECT_EQ(weekTitle(QDate(2025, 3, 24)), QString::fromUtf8("24 \u2013 30 mrt"));
  EXPECT_EQ(weekTitle(QDate(2025, 3, 31)), QString::fromUtf8("31 mrt \u2013 6 apr"));
  EXPECT_EQ(dayRange(QDate(2024, 12, 30), QDate(2025, 1, 2)), QString::fromUtf8("30 dec 2024 \u2013 2 jan 2025"));
  useAppLocale("en");
  EXPECT_EQ(weekTitle(QDate(2025, 3, 31)), QString::fromUtf8("31 Mar \u2013 6 Apr"));
  EXPECT_EQ(periodShort(ChartPeriod::year), "Y");
  useAppLocale("de");
  EXPECT_EQ(dayRange(QDate(2025, 3, 3), QDate(2025, 3, 9)), QString::fromUtf8("3. \u2013 9. M\u00e4rz"));
}

// Sets no language beforehand, so a test that needs one other than Dutch chooses it itself.
// FiguresOfThisWeek chooses none and expects Dutch words.
class FigureTextsTest : public ::testing::Test {
 protected:
  void TearDown() override { useAppLocale("nl"); }
};

// Below an hour the line counts minutes. From 60 on it counts hours rounded up, so 61 minutes read
// as 2 hours and 150 as 3, and the tree never comes later than promised. Without a next step there
// is no line.
TEST_F(FigureTextsTest, TheTreesNextStep) {
  struct Case {
    const char* locale;
    TreeNext next;
    const char* text;
  } cases[] = {
      {"nl", TreeNext::forStage(TreeStage::shrub, 59), "Nog 59 min tot een struikje"},
      {"nl", TreeNext::forStage(TreeStage::shrub, 60), "Nog 1 uur tot een struikje"},
      {"nl", TreeNext::forStage(TreeStage::shrub, 61), "Nog 2 uur tot een struikje"},
      {"en", TreeNext::forStage(TreeStage::old, 60), "1 hour until an old tree"},
      {"en", TreeNext::forStage(TreeStage::old, 150), "3 hours until an old tree"},
      {"de", TreeNext::forStage(TreeStage::full, 90), "Noch 2 Stunden, bis dein Baum ausgewachsen ist"},
      {"de", TreeNext::forStage(TreeStage::seedling, 5), "Noch 5 Min. bis zum Keimling"},
      {"fr", TreeNext::forResident(), "Quelqu\u2019un va emm\u00e9nager dans votre arbre\u2026"},
  };
  for (const Case& c : cases) {
    useAppLocale(c.locale);
    EXPECT_EQ(treeNextLine(c.next), QString::fromUtf8(c.text)) << c.text;
  }
  EXPECT_EQ(treeNextLine(std::nullopt), std::nullopt);
}

// No earlier week and no difference both give no text. A loss is written with the real minus sign
// U+2212, not a hyphen.
TEST_F(FigureTextsTest, WeekDeltaAndDayParts) {
  useAppLocale("nl");
  EXPECT_EQ(weekDeltaText(std::nullopt), std::nullopt);
  EXPECT_EQ(weekDeltaText(0), std::nullopt);
  EXPECT_EQ(weekDeltaText(-45), QString::fromUtf8("\u2212") + fmtMinutes(45));
  EXPECT_EQ(weekDeltaText(-45), QString::fromUtf8("\u221245 min"));
  EXPECT_EQ(weekDeltaText(95), "+" + fmtMinutes(95));
  EXPECT_EQ(dayPartWord(DayPart::afternoon), "middag");
  useAppLocale("de");
  EXPECT_EQ(dayPartWord(DayPart::morning), "Vormittag");
}

TEST_F(FigureTextsTest, FiguresOfThisWeek) {
  testing::FakeFocusStore store;
  const Moment now = local(2024, 3, 14, 20);  // Thursday
  // The store's clock and the moment passed to focusFigures are kept equal, so that both agree on
  // what today and this week are.
  store.time.setMicros(microsOf(now));
  EXPECT_TRUE(focusFigures(store, now).empty());
  // One session today only: no streak of one day, one session.
  store.rows.push_back({QStringLiteral("a"), local(2024, 3, 14, 9), std::nullopt, 50, QStringLiteral("s1")});
  std::vector<Figure> figures = focusFigures(store, now);
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_EQ(figures[0].id, "langste");
  EXPECT_EQ(figures[1].id, "gemiddeld");
  EXPECT_EQ(figures[2], (Figure{"sessies", "1", "sessie deze week"}));
  store.rows.push_back({QStringLiteral("a"), local(2024, 3, 13, 9), std::nullopt, 30, QStringLiteral("s2")});
  figures = focusFigures(store, now);
  ASSERT_EQ(figures.size(), 4u);
  // The session of the day before makes a streak of two, which is put in ahead of the session
  // count. That moves "sessies" from index 2 to 3.
  EXPECT_EQ(figures[2], (Figure{"reeks", "2", "dagen op rij"}));
  EXPECT_EQ(figures[3], (Figure{"sessies", "2", "sessies deze week"}));
}

}  // namespace
}  // namespace vamsu::app
