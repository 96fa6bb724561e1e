/*
 * Checks the functions that turn a course's result, grade items and tasks into figures, ordered
 * lists and link texts. They are called directly on hand-built values, with no store involved.
 * Expected labels are Dutch.
 */
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

#include "app/data/grades/CourseLists.h"
#include "app/data/grades/GradeFigures.h"
#include "app/data/study/StudyRows.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

using Tone = GradeFigure::Tone;

// A needed grade of 10.2 can't be reached, so words replace the number, while 0.8 is met by any
// grade and its figure is dropped, leaving one. A passed course shows only its final grade, even
// with needed still set. A 5 after two attempts is shown as the best chance, next to the 6.5 still
// needed.
TEST(GradeFigures, TheSummaryShowsWhatApplies) {
  useAppLocale("nl");
  CourseResult unreachable;
  unreachable.soFar = 4.5;
  unreachable.needed = 10.2;
  EXPECT_EQ(gradeSummaryOf(unreachable),
            (std::vector<GradeFigure>{{fmtGrade(4.5), "Tot nu toe", Tone::Text}, {"niet haalbaar", "Nodig", Tone::Warn}}));
  CourseResult easy = unreachable;
  easy.needed = 0.8;
  EXPECT_EQ(gradeSummaryOf(easy).size(), 1u);
  CourseResult passed;
  passed.grade = 7.5;
  passed.needed = 6;
  passed.passed = true;
  passed.attempts = 2;
  EXPECT_EQ(gradeSummaryOf(passed), (std::vector<GradeFigure>{{fmtGrade(7.5), "Eindcijfer", Tone::Text}}));
  CourseResult resit;
  resit.grade = 5;
  resit.needed = 6.5;
  resit.attempts = 2;
  EXPECT_EQ(gradeSummaryOf(resit), (std::vector<GradeFigure>{{fmtGrade(5), "Beste kans", Tone::Warn},
                                                              {fmtGrade(6.5), "Nodig op de herkansing", Tone::Button}}));
  EXPECT_TRUE(gradeSummaryOf(CourseResult{}).empty());
}

// Rounds up to one decimal and then keeps the result within 1 to 10: 5.75 becomes 5.8, 6.0 stays,
// 11 becomes 10 and 0.4 becomes 1.
TEST(GradeFigures, WhatIfStartsAtTheNeededGradeRoundedUp) {
  EXPECT_DOUBLE_EQ(whatIfStart(5.75), 5.8);
  EXPECT_DOUBLE_EQ(whatIfStart(6.0), 6.0);
  EXPECT_DOUBLE_EQ(whatIfStart(11), 10);
  EXPECT_DOUBLE_EQ(whatIfStart(0.4), 1);
}

// In year 3 of 3 there is no next year to offer, and the course's own period 2 is left out. In
// year 1 without a period, "Jaar 2" comes first and "Later" is absent.
TEST(GradeFigures, MovingOnOffersNextYearOtherPeriodsAndLater) {
  Course c;
  c.year = 3;
  c.period = 2;
  Period p1, p2;
  p1.number = 1;
  p1.name = "Periode 1";
  p2.number = 2;
  p2.name = "Periode 2";
  EXPECT_EQ(moveOnItems(c, 3, {p1, p2}), (std::vector<MoveOnItem>{{"Periode 1", "1"}, {"Later", "later"}}));
  c.year = 1;
  c.period.reset();
  EXPECT_EQ(moveOnItems(c, 3, {p1}), (std::vector<MoveOnItem>{{"Jaar 2", "jaar"}, {"Periode 1", "1"}}));
}

GradeItem gradeItem(const char* id, int attempt, std::optional<QDate> date, int sort) {
  GradeItem item;
  item.id = id;
  item.attempt = attempt;
  item.date = date;
  item.sort = sort;
  return item;
}

// The resit has the earliest date but still comes last, as the attempt weighs more than the date.
// Undated items follow dated ones of the same attempt, and sort decides between equal dates,
// putting may-a before may-b.
TEST(CourseLists, GradeItemsByAttemptThenDateThenSort) {
  const QDate may(2024, 5, 1);
  const auto ordered = gradeItemsInOrder({gradeItem("undated", 1, std::nullopt, 0), gradeItem("resit", 2, may.addDays(-90), 0),
                                          gradeItem("may-b", 1, may, 2), gradeItem("may-a", 1, may, 1)});
  QStringList ids;
  for (const GradeItem& i : ordered) ids << i.id;
  EXPECT_EQ(ids, (QStringList{"may-a", "may-b", "undated", "resit"}));
}

// Being open outweighs the date: "done" was due first but follows both open tasks. Within each
// group undated tasks come last, and the task of course x is dropped.
TEST(CourseLists, TasksOfTheCourseOpenFirstThenByDueDate) {
  const auto task = [](const char* id, const char* course, bool done, std::optional<QDate> due) {
    Task t;
    t.id = id;
    t.courseId = QString::fromLatin1(course);
    t.done = done;
    t.dueDate = due;
    return t;
  };
  const QDate d(2024, 6, 10);
  const auto ordered = courseTasksInOrder({task("done", "c", true, d.addDays(-5)), task("none", "c", false, std::nullopt),
                                           task("other", "x", false, d), task("soon", "c", false, d),
                                           task("done-late", "c", true, std::nullopt)},
                                          "c");
  QStringList ids;
  for (const Task& t : ordered) ids << t.id;
  EXPECT_EQ(ids, (QStringList{"soon", "none", "done", "done-late"}));
}

TEST(CourseLists, TheNextAttemptWaitsForAFailAndEveryItemDecided) {
  GradeItem graded = gradeItem("g", 1, std::nullopt, 0);
  graded.grade = 4.0;
  GradeItem open = gradeItem("o", 1, std::nullopt, 0);
  GradeItem bonus = open;
  bonus.kind = "bonus";
  // These replace the caller's rule for when an item without a grade counts as decided.
  const auto never = [](const GradeItem&) { return false; };
  const auto always = [](const GradeItem&) { return true; };
  CourseResult failed;
  failed.grade = 4.0;
  CourseResult passed = failed;
  passed.passed = true;
  CourseResult absentLater;
  absentLater.missedLater = true;
  struct Case {
    CourseResult result;
    std::vector<GradeItem> items;
    std::function<bool(const GradeItem&)> settled;
    bool offered;
  } cases[] = {
      {failed, {graded, bonus}, never, true},  {failed, {graded, open}, never, false},
      {failed, {graded, open}, always, true},  {passed, {graded}, never, false},
      {absentLater, {graded}, never, true},    {CourseResult{}, {graded}, never, false},
  };
  for (const Case& c : cases) EXPECT_EQ(offersNextChance(c.result, c.items, c.settled), c.offered);
}

// Only an item of the same attempt counts: the resit of attempt 2 changes the text for 2, while
// attempt 3 can still be planned. Without an attempt number the text is the plain "Toets".
TEST(CourseLists, PlanningALinksResitOnlyWhileTheImprovementHasNone) {
  GradeItem resit = gradeItem("r", 2, std::nullopt, 0);
  resit.kind = "resit";
  EXPECT_EQ(planLinkText(2, {}), "Herkansing plannen");
  EXPECT_EQ(planLinkText(2, {resit}), "Toets");
  EXPECT_EQ(planLinkText(3, {resit}), "Herkansing plannen");
  EXPECT_EQ(planLinkText(std::nullopt, {}), "Toets");
}

}  // namespace
}  // namespace vamsu::app
