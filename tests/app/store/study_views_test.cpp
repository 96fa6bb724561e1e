/*
 * Tests the values that figures() derives from courses, periods, grade items and study sessions.
 * Each test sets today with setToday() before it opens a store on a small set of tables, because
 * what is upcoming, this week or the current year depends on that day. Some tests move the day or
 * add sessions while the store stays open, to show that kept sums are still right. Weeks are keyed
 * by local midnight of their Monday and days by local date, whereas the rows hold UTC times.
 */
#include <gtest/gtest.h>

#include "app/data/focusmodel/FocusMetrics.h"
#include "app/l10n/Formats.h"
#include "tests/app/store/StoreFixture.h"

// Views on a fixed clock, in the zone the test main sets (Amsterdam unless
// told otherwise).
namespace vamsu::app {
namespace {

using testing::courseRow;
using testing::finish;
using testing::programRow;

QStringList ids(const std::vector<Course>& courses) {
  QStringList out;
  for (const Course& c : courses) out << c.id;
  return out;
}

// A grade item of kind "exam" whose name equals its id. The extra columns are written last, so
// they can also replace a standard one. The default is an empty object because get_ref() throws on
// a null value.
Json test(const char* id, const char* course, const char* date, Json extra = Json::object()) {
  Json row{{"id", id}, {"course_id", course}, {"name", id}, {"kind", "exam"}, {"date", date}};
  for (const auto& [k, v] : extra.get_ref<const Json::object_t&>()) row[k] = v;
  return row;
}

class ViewsTest : public testing::StoreTest {};

// A test counts until its end date: "running" began three days ago but ends tomorrow, so it is
// upcoming, and its days left stop at 0 instead of going to -3. "over" ended yesterday, and
// "graded" is left out for its grade although its date is still to come.
TEST_F(ViewsTest, ATestStillRunningIsUpcomingWithNoDaysLeft) {
  setToday(2024, 6, 10);
  AppStore& s = open(Json{{"programs", {programRow("p")}},
                          {"courses", {courseRow("c1", 10), courseRow("c2", 20)}},
                          {"grade_items",
                           {test("running", "c1", "2024-06-07", Json{{"end_date", "2024-06-11"}}),
                            test("over", "c1", "2024-06-07", Json{{"end_date", "2024-06-09"}}),
                            test("graded", "c1", "2024-06-20", Json{{"grade", 7}}),
                            test("soon", "c2", "2024-06-12")}}});
  const std::vector<GradeItem> upcoming = s.figures().upcoming();
  ASSERT_EQ(upcoming.size(), 2u);
  EXPECT_EQ(upcoming[0].id, "running");
  EXPECT_EQ(s.figures().daysUntil(upcoming[0]), 0);
  EXPECT_EQ(upcoming[1].id, "soon");
  EXPECT_EQ(s.figures().daysUntil(upcoming[1]), 2);
}

// The limit of 42 days includes the last one. On 22 July the test makes c2 the suggestion; a day
// later it is out of reach and the first course, c1, is suggested.
TEST_F(ViewsTest, ATestSixWeeksOffIsSuggestedOneDayLaterIsNot) {
  setToday(2024, 6, 10);
  struct Case {
    const char* date;
    const char* suggested;
  } cases[] = {{"2024-07-22", "c2"}, {"2024-07-23", "c1"}};  // 42 and 43 days
  for (const Case& c : cases) {
    AppStore& s = open(Json{{"programs", {programRow("p")}},
                            {"courses", {courseRow("c1", 10), courseRow("c2", 20)}},
                            {"grade_items", {test("t", "c2", c.date)}}});
    ASSERT_TRUE(s.figures().suggestedFocusCourse());
    EXPECT_EQ(s.figures().suggestedFocusCourse()->id, c.suggested) << c.date;
    // The suggested course moves to the front and must not come back at its old place, hence the
    // check on the size.
    const QStringList offered = ids(s.figures().focusCourses(s.choice().chosenCourseId()));
    EXPECT_EQ(offered.front(), c.suggested);
    EXPECT_EQ(offered.size(), 2) << "every course once";
  }
}

// The week began on Monday 10 June, so a has 30 minutes, while b and c have none. Of those two b
// comes first in the sort order. Course d has 5 minutes but is passed, so it is no candidate.
TEST_F(ViewsTest, WithoutTestsTheBusyCourseStudiedLeastThisWeekIsSuggested) {
  setToday(2024, 6, 12);  // a Wednesday
  const auto session = [](const char* course, const char* start, int minutes) {
    return Json{{"id", std::string("s") + start}, {"course_id", course}, {"started_at", start}, {"minutes", minutes}};
  };
  AppStore& s = open(Json{
      {"programs", {programRow("p")}},
      {"courses",
       {courseRow("a", 10, Json{{"status", "busy"}}), courseRow("b", 20, Json{{"status", "busy"}}),
        courseRow("c", 30, Json{{"status", "busy"}}), courseRow("d", 40, Json{{"status", "passed"}})}},
      {"study_sessions",
       {session("a", "2024-06-10T09:00:00Z", 30), session("b", "2024-06-07T09:00:00Z", 90),
        session("d", "2024-06-11T09:00:00Z", 5)}}});
  ASSERT_TRUE(s.figures().suggestedFocusCourse());
  EXPECT_EQ(s.figures().suggestedFocusCourse()->id, "b") << "last week's minutes do not count";
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("a")], 30);
  EXPECT_EQ(s.figures().minutesFor("b"), 90);
  EXPECT_EQ(s.figures().minutesAllTime()[QString("d")], 5);
  // The 90 minutes of Friday 7 June fall in the week that began on Monday 3 June, the one week b
  // was studied in.
  const auto weeks = s.figures().weekMinutesOf(QString("b"));
  ASSERT_EQ(weeks.size(), 1u);
  EXPECT_EQ(weeks.begin()->first, QDateTime(QDate(2024, 6, 3), QTime(0, 0)));
}

// The minutes are summed once and kept: they must follow a new sessions
// list and the turn of the week, and stay put over a day within the week.
TEST_F(ViewsTest, KeptStudyMinutesFollowNewSessionsAndTheTurnOfTheWeek) {
  setToday(2024, 6, 12);  // a Wednesday
  const auto session = [](const char* id, const char* course, const char* start, int minutes) {
    return Json{{"id", id}, {"course_id", course}, {"started_at", start}, {"minutes", minutes}};
  };
  AppStore& s = open(Json{{"programs", {programRow("p")}},
                          {"courses", {courseRow("a", 10), courseRow("b", 20)}},
                          {"study_sessions", {session("s1", "a", "2024-06-10T09:00:00Z", 30)}}});
  const QDateTime june10(QDate(2024, 6, 10), QTime(0, 0)), june17(QDate(2024, 6, 17), QTime(0, 0));
  using Weeks = std::map<QDateTime, std::int64_t>;
  // True when the future finished with a value and that value is true, so a failed insert stops
  // the test before sums are compared with an unchanged list.
  const auto addSession = [&](const Json& row) {
    const Future<bool> added = s.add("study_sessions", row);
    return finish(added) && added.hasValue() && added.value();
  };
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("a")], 30);
  EXPECT_EQ(s.figures().minutesFor("a"), 30);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("a")), (Weeks{{june10, 30}}));
  // An empty course id stands for the sessions without a course, which there are none of yet.
  EXPECT_EQ(s.figures().weekMinutesOf(std::optional<QString>()), Weeks{});

  ASSERT_TRUE(addSession(session("s2", "a", "2024-06-11T09:00:00Z", 45)));
  // This row has no course_id, so its 5 minutes are counted apart and change nothing for a.
  ASSERT_TRUE(addSession(Json{{"id", "s3"}, {"started_at", "2024-06-12T08:00:00Z"}, {"minutes", 5}}));
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("a")], 75) << "a new sessions list is summed again";
  EXPECT_EQ(s.figures().minutesThisWeek()[std::nullopt], 5);
  EXPECT_EQ(s.figures().minutesFor("a"), 75);
  EXPECT_EQ(s.figures().minutesAllTime()[QString("a")], 75);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("a")), (Weeks{{june10, 75}}));
  EXPECT_EQ(s.figures().weekMinutesOf(std::optional<QString>()), (Weeks{{june10, 5}}));

  setToday(2024, 6, 16);  // Sunday: still the same week
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("a")], 75);
  setToday(2024, 6, 17);  // Monday: a new week, the same list
  // Asks for the key because a course not studied this week must be absent, not present with 0.
  // The sums over all time and per week stay as they were.
  EXPECT_EQ(s.figures().minutesThisWeek().count(QString("a")), 0u) << "last week's minutes do not count";
  EXPECT_EQ(s.figures().minutesFor("a"), 75);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("a")), (Weeks{{june10, 75}}));
  ASSERT_TRUE(addSession(session("s4", "b", "2024-06-17T09:00:00Z", 20)));
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("b")], 20);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("b")), (Weeks{{june17, 20}}));
  // Going back must bring the earlier week's sum back too. The session of 17 June lies after this
  // week and is still counted for b: the sum has a lower bound at Monday and no upper one.
  setToday(2024, 6, 10);  // the clock set back a week
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("a")], 75);
  EXPECT_EQ(s.figures().minutesThisWeek()[QString("b")], 20);
}

// The programme starts on 1 September 2023 and takes 3 years. On 31 August 2024 it is still year
// 1, a day later year 2. By count 2028 would be year 6, which is held to 3, and days before the
// start give year 1.
TEST_F(ViewsTest, TheSchoolYearTurnsOnTheStartDay) {
  struct Case {
    QDate today;
    int year;
  } cases[] = {{{2024, 8, 31}, 1}, {{2024, 9, 1}, 2}, {{2028, 9, 1}, 3}, {{2023, 9, 1}, 1}, {{2022, 1, 1}, 1}};
  for (const Case& c : cases) {
    setToday(c.today.year(), c.today.month(), c.today.day());
    AppStore& s = open(Json{{"programs", {programRow("p", Json{{"years", 3}, {"start_date", "2023-09-01"}})}},
                            {"courses", {courseRow("c", 10)}}});
    EXPECT_EQ(s.figures().currentYear(), c.year) << c.today.toString(Qt::ISODate).toStdString();
    // A given year is held to the programme's length as well, so 7 becomes 3 on whatever day it is
    // asked.
    EXPECT_EQ(s.figures().yearOf(7), 3);
  }
  setToday(2024, 9, 1);
  // The same programme without a start date has nothing to count from, so there is no current year
  // at all.
  AppStore& s = open(Json{{"programs", {programRow("p", Json{{"years", 3}})}}, {"courses", {courseRow("c", 10)}}});
  EXPECT_FALSE(s.figures().currentYear()) << "no start date";
}

// Period 1 starts on a Wednesday, and its weeks count from the Monday before. The goal for a week
// is the norm of the period's courses divided by its weeks, where weeks that fall in a break do
// not count.
TEST_F(ViewsTest, APeriodsWeeksCountFromItsFirstMondayAndGiveTheWeeklyGoal) {
  setToday(2024, 9, 11);
  AppStore& s = open(Json{
      {"programs", {programRow("p")}},
      {"periods",
       {Json{{"id", "p1"}, {"number", 1}, {"name", "P1"}, {"start_date", "2024-09-04"}, {"end_date", "2024-10-25"}},
        Json{{"id", "p2"},
             {"number", 2},
             {"name", "P2"},
             {"start_date", "2024-11-04"},
             {"end_date", "2025-01-31"},
             {"break_start", "2024-12-23"},
             {"break_end", "2025-01-03"}}}},
      {"courses",
       {courseRow("c1", 10, Json{{"period", 1}, {"ec", 5}}), courseRow("c2", 20, Json{{"period", 1}}),
        courseRow("c3", 30, Json{{"period", 2}, {"ec", 5}})}}});
  // Five ec give 8400 minutes, so 1680 for each. A course without ec has no norm and adds nothing
  // to the goal.
  EXPECT_EQ(StudyFigures::normMinutes(s.courses()->at(0)), 8400);
  EXPECT_FALSE(StudyFigures::normMinutes(s.courses()->at(1)));
  // 53 days from Monday 2 September, so 8 weeks.
  EXPECT_EQ(s.figures().weekGoalMinutes(), 8400 / 8);
  ASSERT_TRUE(s.figures().currentPeriod());
  EXPECT_EQ(s.figures().currentPeriod()->number, 1);
  EXPECT_TRUE(s.figures().isNow(1, 1));
  EXPECT_FALSE(s.figures().isNow(1, 2));
  // The stored status is not the last word: c1 counts as busy because its period runs now, while
  // c3 keeps its status since period 2 has yet to begin.
  EXPECT_EQ(s.figures().statusOf(s.courses()->at(0)), CourseStatus::busy) << "not started, but its period is now";
  EXPECT_EQ(s.figures().statusOf(s.courses()->at(2)), CourseStatus::notStarted);

  // Period 2: 13 weeks from 4 November, less the two of the break.
  EXPECT_EQ(s.figures().weekGoalAt(QDateTime(QDate(2024, 11, 13), QTime(0, 0))), 764) << "8400 / 11, rounded";
  EXPECT_FALSE(s.figures().weekGoalAt(QDateTime(QDate(2024, 12, 25), QTime(0, 0)))) << "a week all in the break";
  // 30 October lies in the week of Monday 28 October, after the end of period 1 and before period
  // 2 starts on 4 November.
  EXPECT_FALSE(s.figures().weekGoalAt(QDateTime(QDate(2024, 10, 30), QTime(0, 0)))) << "between periods";
  // The weekend after the period's last Friday still belongs to its week.
  ASSERT_TRUE(s.figures().periodOfWeek(QDateTime(QDate(2024, 10, 27), QTime(0, 0))));
}

// The programme "old" comes first by sort but is done, so "now" is the active one, and its trees
// and periods are those that count.
TEST_F(ViewsTest, TheActiveProgrammeItsPeriodsAndTheOverviewOrder) {
  setToday(2024, 9, 11);
  AppStore& s = open(Json{
      {"programs",
       {programRow("old", Json{{"sort", 1}, {"status", "done"}}),
        programRow("now", Json{{"sort", 2}, {"years", 2}, {"trees", false}})}},
      {"periods",
       {Json{{"id", "a"}, {"number", 1}, {"name", "mine"}, {"program_id", "now"}},
        Json{{"id", "b"}, {"number", 2}, {"name", "other"}, {"program_id", "old"}},
        Json{{"id", "c"}, {"number", 3}, {"name", "shared"}}}},
      {"courses",
       {courseRow("late", 10, Json{{"year", 2}, {"period", 1}}), courseRow("none", 20, Json{{"year", 1}}),
        courseRow("early", 30, Json{{"year", 1}, {"period", 4}})}}});
  ASSERT_TRUE(s.figures().program());
  EXPECT_EQ(s.figures().program()->id, "now");
  EXPECT_FALSE(s.settings().trees()) << "the programme's own choice";
  QStringList periods;
  for (const Period& p : s.figures().programPeriods()) periods << p.id;
  // A period belongs to the programme when it names it or names none at all, so "c" is included
  // and "b", which names the other programme, is not.
  EXPECT_EQ(periods, QStringList({"a", "c"}));
  // A copy, as sorting moves the courses around and the store's own list must keep its order.
  std::vector<Course> courses(s.courses()->begin(), s.courses()->end());
  std::sort(courses.begin(), courses.end(),
            [&](const Course& a, const Course& b) { return s.figures().compareCourses(a, b) < 0; });
  // The year goes first, then the period, and a course without a period follows those that have
  // one. "late" has the lowest sort value but is in year 2, so it comes last.
  EXPECT_EQ(ids(courses), QStringList({"early", "none", "late"}));
}

}  // namespace
}  // namespace vamsu::app

namespace vamsu::app {
namespace {

// Years of rows alternate between courses: each course's days and weeks are
// summed from its own rows only, in date order, whatever order they come in.
TEST_F(ViewsTest, DaysAndWeeksOfInterleavedCoursesAreSummedPerCourse) {
  setToday(2024, 6, 19);  // a Wednesday
  int n = 0;
  // The counter gives each row its own id. A missing course or focus session leaves its column out
  // altogether instead of storing a null.
  const auto session = [&n](std::optional<const char*> course, const char* start, int minutes,
                            const char* focus = nullptr) {
    Json row{{"id", "s" + std::to_string(++n)}, {"started_at", start}, {"minutes", minutes}};
    if (course) row["course_id"] = *course;
    if (focus) row["session_id"] = focus;
    return row;
  };
  // The rows are out of date order and the courses alternate on purpose. f1 appears under both
  // courses on 18 June, which must give that day once, and f3 has 0 minutes, so 12 June is no
  // focus day.
  AppStore& s = open(Json{
      {"programs", {programRow("p")}},
      {"courses", {courseRow("a", 10), courseRow("b", 20)}},
      {"study_sessions",
       {session("a", "2024-06-18T12:00:00Z", 10), session("b", "2024-06-18T12:30:00Z", 7),
        session(std::nullopt, "2024-06-18T13:00:00Z", 3), session("a", "2024-06-18T14:00:00Z", 5, "f1"),
        session("b", "2024-06-11T12:00:00Z", 20, "f2"), session("a", "2024-06-12T12:00:00Z", 0, "f3"),
        session("a", "2024-06-12T13:00:00Z", 1), session("a", "2024-06-10T12:00:00Z", 2),
        session("b", "2024-06-18T15:00:00Z", 4, "f1"), session("b", "2024-06-18T22:30:00Z", 1, "f4")}}});
  // The days a focus session studied on, as local days (22:30 UTC is the
  // next day in Amsterdam), made beside the list as its rows' own are.
  EXPECT_EQ(s.figures().focusDays(), (std::vector<QDate>{QDate(2024, 6, 11), QDate(2024, 6, 18), QDate(2024, 6, 19)}));
  // The list the store keeps must equal the one worked out afresh from its study minutes.
  EXPECT_EQ(s.figures().focusDays(), focusDaysOf(s.figures().studyMinutes()));
  using Days = std::map<QDate, std::int64_t>;
  // For a, 18 June is 10 + 5 = 15, and 12 June has a row of 0 and a row of 1. For b, 18 June is 7
  // + 4 = 11, and the late row moves to 19 June.
  EXPECT_EQ(s.figures().dayMinutesOf("a"), (Days{{QDate(2024, 6, 10), 2}, {QDate(2024, 6, 12), 1}, {QDate(2024, 6, 18), 15}}));
  EXPECT_EQ(s.figures().dayMinutesOf("b"),
            (Days{{QDate(2024, 6, 11), 20}, {QDate(2024, 6, 18), 11}, {QDate(2024, 6, 19), 1}}));
  EXPECT_TRUE(s.figures().dayMinutesOf("c").empty());
  using Weeks = std::map<QDateTime, std::int64_t>;
  const QDateTime june10(QDate(2024, 6, 10), QTime(0, 0)), june17(QDate(2024, 6, 17), QTime(0, 0));
  // The weeks add up the same days: a has 2 + 1 = 3 and then 15, b has 20 and then 11 + 1 = 12.
  // The 3 minutes without a course appear in neither.
  EXPECT_EQ(s.figures().weekMinutesOf(QString("a")), (Weeks{{june10, 3}, {june17, 15}}));
  EXPECT_EQ(s.figures().weekMinutesOf(QString("b")), (Weeks{{june10, 20}, {june17, 12}}));
  EXPECT_EQ(s.figures().weekMinutesOf(std::optional<QString>()), (Weeks{{june17, 3}}));
}

// Over months, a course's weeks are taken from every course's Mondays, or
// put in order one by one when it has few: both give each week it studied
// in, keyed by the local start of its Monday, and no other.
TEST_F(ViewsTest, WeeksOfBusyAndRareCoursesOverMonths) {
  setToday(2024, 6, 12);
  int n = 0;
  const auto session = [&n](const char* course, const QDate& day, int minutes) {
    return Json{{"id", "s" + std::to_string(++n)}, {"course_id", course},
                {"started_at", day.toString(Qt::ISODate).toStdString() + "T10:00:00Z"}, {"minutes", minutes}};
  };
  const QDate first(2024, 1, 1);  // a Monday
  Json sessions = Json::array();
  using Weeks = std::map<QDateTime, std::int64_t>;
  Weeks a, b, c;
  // Builds the rows and the expected weeks side by side. Course a is studied twice in all 20
  // weeks, b in two of them and c in five, so both long and short histories are covered.
  for (int week = 0; week < 20; ++week) {
    const QDate monday = first.addDays(7 * week);
    sessions.push_back(session("a", monday.addDays(2), week + 1));
    sessions.push_back(session("a", monday.addDays(3), 1));
    // The two rows give (week + 1) + 1 minutes. startOfDay() yields local midnight, which also
    // holds after the clocks change in spring, within these weeks.
    a[monday.startOfDay()] = week + 2;
    if (week == 4 || week == 15) {
      // Day 6 is the Sunday, the last day that still belongs to this Monday.
      sessions.push_back(session("b", monday.addDays(6), 9));
      b[monday.startOfDay()] = 9;
    }
    // Weeks 1, 5, 9, 13 and 17 get a session of 0 minutes. Such a week is expected in the result
    // with the value 0, not left out.
    if (week % 4 == 1) {
      sessions.push_back(session("c", monday, 0));
      c[monday.startOfDay()] = 0;
    }
  }
  AppStore& s = open(Json{{"programs", {programRow("p")}},
                          {"courses", {courseRow("a", 10), courseRow("b", 20), courseRow("c", 30)}},
                          {"study_sessions", sessions}});
  EXPECT_EQ(s.figures().weekMinutesOf(QString("b")), b);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("a")), a);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("c")), c);
  EXPECT_EQ(s.figures().weekMinutesOf(QString("d")), Weeks{});
  // QDateTime compares moments, so equal maps do not prove that the keys are in local time. This
  // is checked on the keys themselves.
  for (const auto& [monday, minutes] : s.figures().weekMinutesOf(QString("c"))) {
    EXPECT_EQ(monday.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(monday.time(), QTime(0, 0));
  }
  // The first rows of the weeks add up to 1 + 2 + ... + 20 = 210 and the second ones to 20, so 230
  // minutes.
  EXPECT_EQ(s.figures().minutesFor("a"), 20 * 21 / 2 + 20);
  EXPECT_EQ(s.figures().minutesAllTime().count(QString("c")), 1u) << "a course studied for no minutes still has its sum";
  EXPECT_EQ(s.figures().minutesAllTime()[QString("b")], 18);
}

}  // namespace
}  // namespace vamsu::app
