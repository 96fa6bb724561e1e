/*
 * Checks the weekly goal field in both its forms, the wheel and the stepper with its minus and
 * plus buttons. A goal goes in through the constructor or setGoal, and what the user changes comes
 * out through a callback whose values each test collects in order; an empty value means no goal.
 * The hold tests press a button without releasing it and move the harness clock, because repeated
 * steps depend on elapsed time.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/focusparts/WeeklyGoalField.h"
#include "app/ui/kit/KitText.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;
using Reports = std::vector<std::optional<double>>;

TEST(WeeklyGoalWheel, AFractionStartsOnItsWholeHourAndReportsItOnce) {
  ScreenHarness screen;
  screen.start();
  // The wheel holds whole hours up to 80, so 12.4 lands on 12 and 95 on 80, and that correction is
  // reported once. A goal already on an item, or none at all, reports nothing.
  for (const auto& [goal, item, reported] : std::vector<std::tuple<std::optional<double>, int, Reports>>{
           {12.4, 12, {12.0}}, {95.0, 80, {80.0}}, {std::nullopt, 0, {}}, {0.0, 0, {}}, {7.0, 7, {}}}) {
    Reports reports;
    auto* field = screen.mount(new WeeklyGoalField(
        goal, [&](std::optional<double> g) { reports.push_back(g); }, GoalPicker::wheel, screen.place()));
    screen.settle();
    EXPECT_EQ(field->wheel()->selected(), item);
    EXPECT_EQ(reports, reported) << goal.value_or(-1);
  }
}

TEST(WeeklyGoalStepper, StepsToWholeHoursAndNoneBelowOne) {
  ScreenHarness screen;
  screen.start();
  Reports reports;
  auto* field = screen.mount(
      new WeeklyGoalField(2.5, [&](std::optional<double> g) { reports.push_back(g); }, GoalPicker::stepper, screen.place()));
  screen.settle();
  EXPECT_EQ(field->value()->text(), QStringLiteral("2,5 u"));
  // From a fraction a step goes to the neighbouring whole hour, not a full hour away: 2.5 gives 2
  // downwards and 3 upwards.
  QTest::mouseClick(field->minus(), Qt::LeftButton);
  // Puts the fraction back so that plus starts from 2.5 too. Setting a goal from outside adds no
  // report.
  field->setGoal(2.5);
  QTest::mouseClick(field->plus(), Qt::LeftButton);
  field->setGoal(1);
  // Below one hour comes no goal, reported as an empty value and not as 0.
  QTest::mouseClick(field->minus(), Qt::LeftButton);
  EXPECT_EQ(reports, (Reports{2.0, 3.0, std::nullopt}));
  EXPECT_EQ(field->value()->text(), QStringLiteral("Geen"));
  EXPECT_FALSE(field->can(-1));
}

TEST(WeeklyGoalStepper, NoGoalShowsNoneMinusIsOffAndPlusReportsOne) {
  ScreenHarness screen;
  screen.start();
  Reports reports;
  auto* field = screen.mount(new WeeklyGoalField(
      std::nullopt, [&](std::optional<double> g) { reports.push_back(g); }, GoalPicker::stepper, screen.place()));
  screen.settle();
  EXPECT_EQ(field->value()->text(), QStringLiteral("Geen"));
  EXPECT_FALSE(field->minus()->isEnabled());
  // Both buttons are announced with their labels from the start.
  EXPECT_EQ(field->plus()->accessibleName(), QStringLiteral("Een uur meer"));
  EXPECT_EQ(field->minus()->accessibleName(), QStringLiteral("Een uur minder"));
  // Minus is disabled, so this click must leave no trace; the single report comes from plus, which
  // goes from none to 1.
  QTest::mouseClick(field->minus(), Qt::LeftButton);
  QTest::mouseClick(field->plus(), Qt::LeftButton);
  EXPECT_EQ(reports, Reports{1.0});
}

TEST(WeeklyGoalStepper, AHeldButtonStopsWhenTheFieldLeavesTheScreen) {
  ScreenHarness screen;
  screen.start();
  Reports reports;
  auto* field = screen.mount(
      new WeeklyGoalField(10, [&](std::optional<double> g) { reports.push_back(g); }, GoalPicker::stepper, screen.place()));
  screen.settle();
  QTest::mousePress(field->plus(), Qt::LeftButton);
  // A held button waits 500 ms and then steps every 110 ms, so this is just long enough for one
  // step.
  screen.advance(500ms + 110ms);
  EXPECT_EQ(reports, Reports{11.0});
  // The button is never released here, so hiding the field has to end the repeating by itself;
  // otherwise the next 500 ms would bring four more steps.
  field->hide();
  screen.advance(500ms);
  EXPECT_EQ(reports, Reports{11.0});
  EXPECT_FALSE(field->repeating());
}

TEST(WeeklyGoalStepper, HoldingPlusFromSeventyNineStopsAtEighty) {
  ScreenHarness screen;
  screen.start();
  Reports reports;
  auto* field = screen.mount(
      new WeeklyGoalField(79, [&](std::optional<double> g) { reports.push_back(g); }, GoalPicker::stepper, screen.place()));
  screen.settle();
  QTest::mousePress(field->plus(), Qt::LeftButton);
  screen.advance(500ms + 110ms);
  EXPECT_EQ(reports, Reports{80.0});
  // Reaching the highest goal ends the repeating while the button is still down.
  EXPECT_FALSE(field->repeating());
  screen.advance(330ms);
  // The release after a hold must not count as a click on top of the steps already made.
  QTest::mouseRelease(field->plus(), Qt::LeftButton);
  EXPECT_EQ(reports, Reports{80.0});
}

TEST(WeeklyGoalStepper, HoldingMinusStepsEvery110MillisecondsUntilReleased) {
  ScreenHarness screen;
  screen.start();
  Reports reports;
  auto* field = screen.mount(
      new WeeklyGoalField(80, [&](std::optional<double> g) { reports.push_back(g); }, GoalPicker::stepper, screen.place()));
  screen.settle();
  EXPECT_FALSE(field->can(1));
  QTest::mousePress(field->minus(), Qt::LeftButton);
  // Three intervals after the first wait give three steps, 79, 78 and 77. The time advanced after
  // the release shows that no step follows it.
  screen.advance(500ms + 3 * 110ms);
  QTest::mouseRelease(field->minus(), Qt::LeftButton);
  screen.advance(500ms);
  EXPECT_EQ(reports, (Reports{79.0, 78.0, 77.0}));
}

}  // namespace
}  // namespace vamsu::app
