#include <gtest/gtest.h>

#include "app/data/grades/GradeFigures.h"
#include "app/data/study/StudyRows.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

using Tone = GradeFigure::Tone;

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

TEST(GradeFigures, WhatIfStartsAtTheNeededGradeRoundedUp) {
  EXPECT_DOUBLE_EQ(whatIfStart(5.75), 5.8);
  EXPECT_DOUBLE_EQ(whatIfStart(6.0), 6.0);
  EXPECT_DOUBLE_EQ(whatIfStart(11), 10);
  EXPECT_DOUBLE_EQ(whatIfStart(0.4), 1);
}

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

}  // namespace
}  // namespace vamsu::app
