/*
 * Checks the countdown wheel's rounding and looping, and what it reports when it is dragged or
 * given a new value. Drags go in as real mouse events, and each report is added to a list, so the
 * tests can tell a turn by the user from a glide the wheel makes by itself. Glides run on the
 * harness clock: the tests advance it by more than the 260 ms a glide takes before they read where
 * the wheel came to rest.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using std::chrono::minutes;
using testing::ScreenHarness;

// A drag on the wheel by `rows` drawn rows (down turns to earlier items).
void drag(KitWheel* wheel, double rows) {
  const QPoint from = wheel->rect().center();
  // The wheel draws five rows, so a fifth of its height is one row at whatever zoom it has.
  const double row = wheel->height() / 5.0;
  const int steps = 6;
  QTest::mousePress(wheel, Qt::LeftButton, {}, from);
  for (int i = 1; i <= steps; ++i) {
    // Each position is worked out from the start point, so rounding does not add up. Two rows of
    // 52 pixels pass through 17, 35, 52, 69, 87 and 104.
    QTest::mouseMove(wheel, from + QPoint(0, static_cast<int>(std::lround(rows * row * i / steps))));
  }
  QTest::mouseRelease(wheel, Qt::LeftButton, {},
                      from + QPoint(0, static_cast<int>(std::lround(rows * row))));
}

TEST(TimeWheel, ClampsToTheCountdownGridAndLoopsTheShortWay) {
  // Values go to the nearest five minutes and stay between 5 and 775. 13 becomes 15, while 778
  // would round to 780 and is held at 775.
  for (const auto& [in, out] : std::vector<std::pair<std::chrono::seconds, minutes>>{
           {0min, 5min}, {12min, 10min}, {13min, 15min}, {778min, 775min}, {7min, 5min}, {8min, 10min},
           {9min + 59s, 10min}, {-3min, 5min}}) {
    EXPECT_EQ(TimeWheel::clamp(in), out) << in.count();
  }
  // The ring has 12 items and a target may lie outside 0 to 11. From 2 to 11 is 9 forwards or 3
  // backwards, so the target is -1, which shows item 11.
  EXPECT_EQ(TimeWheel::loopTarget(2, 11), -1) << "backwards 3";
  EXPECT_EQ(TimeWheel::loopTarget(0, 6), 6) << "a tie goes forwards";
  EXPECT_EQ(TimeWheel::loopTarget(12, 1), 13);
}

TEST(TimeWheel, TurningMinutesToZeroAtZeroHoursReportsFiveOnceAndGlidesBack) {
  ScreenHarness screen;
  screen.start();
  std::vector<minutes> told;
  auto* wheel = screen.mount(new TimeWheel(10min, [&](minutes m) { told.push_back(m); }, 52, std::nullopt, screen.place()));
  screen.settle();
  EXPECT_EQ(wheel->hours(), 0);
  EXPECT_EQ(wheel->minuteWheel()->selected(), 2);
  drag(wheel->minuteWheel(), 2);
  EXPECT_EQ(wheel->minuteWheel()->index(wheel->minuteWheel()->selected()), 0);
  // The drag passes item 1 (5 minutes) and ends on item 0, which at zero hours also counts as 5.
  // The value did not change again, so it is told once.
  EXPECT_EQ(told, std::vector<minutes>{5min});
  screen.settle();
  screen.advance(400ms);
  EXPECT_EQ(wheel->minuteWheel()->index(wheel->minuteWheel()->selected()), 1) << "glided back to 5";
  EXPECT_EQ(wheel->minutes(), 5);
  EXPECT_EQ(told, std::vector<minutes>{5min}) << "the glide reports nothing";
}

TEST(TimeWheel, PastFiftyFiveTheMinutesLoopAndTheHoursStay) {
  ScreenHarness screen;
  screen.start();
  std::vector<minutes> told;
  auto* wheel = screen.mount(new TimeWheel(175min, [&](minutes m) { told.push_back(m); }, 52, std::nullopt, screen.place()));
  screen.settle();
  // One item past 2:55 brings the minutes to 0 without carrying into the hours, so 120 is reported
  // and not 180.
  drag(wheel->minuteWheel(), -1);
  screen.advance(400ms);
  EXPECT_EQ(wheel->hours(), 2);
  EXPECT_EQ(told, std::vector<minutes>{120min});
}

TEST(TimeWheel, ANewParentValueGlidesWithoutReporting) {
  ScreenHarness screen;
  screen.start();
  std::vector<minutes> told;
  auto* wheel = screen.mount(new TimeWheel(35min, [&](minutes m) { told.push_back(m); }, 52, std::nullopt, screen.place()));
  screen.settle();
  // 33 rounds to 35, where the wheel already stands, so there is nothing to glide to.
  wheel->setValue(33min);
  EXPECT_FALSE(wheel->minuteWheel()->gliding()) << "33 and 35 are the same on the grid";
  wheel->setValue(90min);
  EXPECT_TRUE(wheel->minuteWheel()->gliding());
  screen.advance(130ms);
  EXPECT_TRUE(wheel->minuteWheel()->gliding()) << "a glide takes 260 ms";
  // Together with the 130 ms before, this makes 330 ms, past the end of the glide.
  screen.advance(200ms);
  EXPECT_EQ(wheel->hours(), 1);
  EXPECT_EQ(wheel->minutes(), 30);
  EXPECT_TRUE(told.empty());
}

TEST(TimeWheel, AMinutesOnlyWheelBelowItsRangeShowsItsLowestAndReportsNothing) {
  ScreenHarness screen;
  screen.start();
  std::vector<minutes> told;
  auto* wheel = screen.mount(
      new TimeWheel(1min, [&](minutes m) { told.push_back(m); }, 52, TimeWheel::Range{3, 30}, screen.place()));
  screen.settle();
  // A range leaves out the hour wheel and steps by single minutes, so two rows up from 3 report 4
  // and then 5.
  EXPECT_EQ(wheel->hourWheel(), nullptr);
  EXPECT_EQ(wheel->minutes(), 3);
  EXPECT_TRUE(told.empty());
  drag(wheel->minuteWheel(), -2);
  EXPECT_EQ(told, (std::vector<minutes>{4min, 5min}));
}

TEST(FocusZoom, ADragOfOneDrawnRowTurnsTheWheelOneItem) {
  ScreenHarness screen;
  screen.start();
  auto* page = screen.mount(new QWidget(screen.place()));
  // A drawn row is now 52 × 1.6 = 83.2 pixels; a wheel that still counted 52 to a row would
  // misread the drag.
  AppTheme::setZoom(page, 1.6);
  auto* wheel = new TimeWheel(60min, {}, 52, std::nullopt, page);
  // The page is already on screen, and a child added to a visible widget stays hidden until it is
  // shown.
  wheel->show();
  screen.settle();
  EXPECT_EQ(wheel->hourWheel()->height(), static_cast<int>(std::ceil(5 * 52 * 1.6)));
  drag(wheel->hourWheel(), -1);
  screen.advance(400ms);
  EXPECT_EQ(wheel->hours(), 2);
}

}  // namespace
}  // namespace vamsu::app
