/*
 * Drives the study chart, the course chart around it, the period picker and the figure tiles with
 * hover, tap, drag, pinch and click, and reads the outcome back from the widgets. The chart tests
 * share a fixture that holds the running screen and the ranges the chart has reported. A screen is
 * started, a widget mounted and settled, and then input follows. Expected points come from the
 * geometry of a 700 pixel wide chart, so another width or day count means working them out again.
 */
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"
#include "app/ui/chart/ChartPeriodPicker.h"
#include "app/ui/chart/CourseStudyChart.h"
#include "app/ui/chart/FocusFigures.h"
#include "app/ui/chart/StudyChart.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/root/VamsuApp.h"
#include "platform/motion/ReducedMotion.h"
#include "tests/app/screens/ChartTestHelpers.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::kDesktopSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// The harness's clock stands on Tuesday 14 November 2023, 22:13 UTC.
using namespace chart_tests;

class Chart : public ::testing::Test {
 protected:
  StudyChart* mount(std::vector<ChartDay> days, int width, bool legend = false) {
    // Assignment alone would build the new harness before destroying the old one, so the two would
    // overlap. A chart from an earlier mount must not be used after this; views is kept and goes
    // on growing.
    screen.reset();  // one app at a time
    screen = std::make_unique<ScreenHarness>(ScreenSetup{kDesktopSize, Brightness::Light, "nl"});
    screen->start();
    auto* holder = screen->mount(new QWidget(screen->place()));
    auto* chart = new StudyChart(std::move(days), 124, legend, true,
                                 [this](const ChartView& v) { views.push_back(v); }, holder);
    chart->setGeometry(20, 200, width, 124);
    chart->show();
    screen->settle();
    return chart;
  }
  // Makes consecutive days from 2 January 2023, each centred in an equal slot: 7 days over 700
  // pixels give slots of 100 and centres at 50, 150, 250 and so on. A day has a named part of the
  // given minutes and a nameless one of 15, so its total is minutes + 15.
  static std::vector<ChartDay> days(int count, double width, double minutes = 60) {
    std::vector<ChartDay> out;
    const double slot = width / count;
    for (int i = 0; i < count; ++i) {
      ChartDay d;
      d.day = QDate(2023, 1, 2).addDays(i);
      d.x = i * slot + slot / 2;
      d.parts = {{0xff3366cc, minutes, QStringLiteral("Piano")}, {0xff999999, 15, QString()}};
      out.push_back(d);
    }
    return out;
  }
  std::unique_ptr<ScreenHarness> screen;
  std::vector<ChartView> views;
};

TEST_F(Chart, HoverPicksAndLeavingClears) {
  StudyChart* chart = mount(days(7, 700), 700, true);
  // x 250 is the centre of slot 2, which is 4 January. The title counts both parts, 60 + 15 = 75
  // minutes, while the legend leaves out the part without a name.
  hover(chart, QPoint(250, 100));
  EXPECT_EQ(chart->picked(), 2);
  ASSERT_TRUE(chart->bubble()->isVisible());
  EXPECT_EQ(chart->bubble()->objectName(), "grafiek-punt");
  EXPECT_EQ(chart->bubbleTitle(), fmtDay(QDate(2023, 1, 4).startOfDay()) + QString::fromUtf8(" \u00b7 ") + fmtMinutes(75));
  EXPECT_EQ(chart->bubbleLegend(), QStringList{"Piano " + fmtMinutes(60)});
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(chart, &leave);
  EXPECT_EQ(chart->picked(), std::nullopt);
  EXPECT_FALSE(chart->bubble()->isVisible());
}

TEST_F(Chart, TapsPickNearTheBarAndASecondTapClears) {
  StudyChart* chart = mount(days(7, 700, 45), 700);
  // Totals of 60 on a top of 60: the bar's top is at 4.
  const double barTop = StudyChartPainter::yOf(60, 60, 124);
  tap(chart, QPoint(350, static_cast<int>(barTop + 20)));
  EXPECT_EQ(chart->picked(), 3);
  tap(chart, QPoint(350, static_cast<int>(barTop + 20)));
  EXPECT_EQ(chart->picked(), std::nullopt);
  StudyChart* low = mount(days(7, 700, 0), 700);  // bars of 15: top near 92
  // The scale still runs to 60 although the bars reach 15. A tap a little above a bar counts too:
  // with the top near 92, 27 pixels above it misses and 25 picks, which pins the reach between the
  // two. The miss goes first, since a tap after a pick could clear it.
  const double lowTop = StudyChartPainter::yOf(15, 60, 124);
  tap(low, QPoint(350, static_cast<int>(lowTop - 27)));
  EXPECT_EQ(low->picked(), std::nullopt);
  tap(low, QPoint(350, static_cast<int>(lowTop - 25)));
  EXPECT_EQ(low->picked(), 3);
}

TEST_F(Chart, ZoomPansWithinTheChartAndNeverPastFortyFourPixels) {
  StudyChart* chart = mount(days(364, 700), 700);
  EXPECT_TRUE(chart->painterInput().steps.size() < 364u);  // weekly
  // A drag at zoom 1 pans nothing.
  drag(chart, QPoint(300, 60), {QPoint(100, 60)});
  EXPECT_EQ(chart->panOffset(), 0);
  // Asks for far more than is allowed. With slots of 700 / 364, about 1.92 pixels, 44 pixels a day
  // is reached at a zoom of about 22.9, and the request must be cut off there.
  chart->zoomTo(1000, 0);
  const double largest = 44 / dayWidthOf(chart->days());
  EXPECT_DOUBLE_EQ(chart->zoomLevel(), largest);
  drag(chart, QPoint(100, 60), {QPoint(400, 60)});
  EXPECT_EQ(chart->panOffset(), 0);
  std::vector<QPoint> left;
  // At the largest zoom the days take 364 * 44 = 16016 pixels, of which 15316 fall outside the 700
  // on view. This drag runs from 600 to -19450, so 20050 pixels, enough to hit the right edge. Pan
  // is counted in unzoomed pixels and ends near 669.
  for (int x = 550; x >= -20000; x -= 2000) left.emplace_back(x, 60);
  drag(chart, QPoint(600, 60), left);
  EXPECT_DOUBLE_EQ(chart->panOffset(), 700 - 700 / largest);
  ASSERT_FALSE(views.empty());
  EXPECT_TRUE(views.back().zoomed);
  EXPECT_EQ(views.back().to, QDate(2023, 1, 2).addDays(363));
  // New days with another first day start over.
  std::vector<ChartDay> later = days(364, 700);
  // The x positions stay as they were, so the later first date alone has to cause the reset.
  for (ChartDay& d : later) d.day = d.day.addDays(1);
  chart->setDays(later);
  EXPECT_EQ(chart->zoomLevel(), 1);
  EXPECT_EQ(chart->panOffset(), 0);
}

TEST_F(Chart, APinchTurnsWeeksIntoDaysAndShowsTheRange) {
  // Does not go through mount, because the study has to be in place before start. The 60 rows lie
  // 5 days apart, from 14 November back to 23 January 2023.
  screen = std::make_unique<ScreenHarness>(ScreenSetup{kDesktopSize, Brightness::Light, "nl"});
  Json rows = Json::array();
  for (int i = 0; i < 60; ++i) {
    rows.push_back(row(std::to_string(i), "a", QDate(2023, 11, 14).addDays(-5 * i).toString(Qt::ISODate).toStdString() + "T10:00:00.000Z", 30));
  }
  screen->study(studyWith(activity(), rows));
  screen->start();
  auto* holder = screen->mount(new QWidget(screen->place()));
  auto* course = new CourseStudyChart(std::nullopt, ChartPeriod::year, holder);
  course->setGeometry(0, 100, 700, course->heightForWidth(700));
  course->show();
  screen->settle();
  StudyChart* chart = course->chart();
  ASSERT_TRUE(chart);
  EXPECT_TRUE(StudyChart::view(chart->days()).weekly);
  QPointingDevice* touch = QTest::createTouchDevice();
  // Each statement sends one touch event with both points, as Qt commits the sequence when the
  // temporary ends. The fingers go from 40 to 160 pixels apart around the same middle, x 320,
  // hence the zoom of 4.
  QTest::touchEvent(chart, touch).press(0, QPoint(300, 60)).press(1, QPoint(340, 60));
  QTest::touchEvent(chart, touch).move(0, QPoint(240, 60)).move(1, QPoint(400, 60));
  QTest::touchEvent(chart, touch).release(0, QPoint(240, 60)).release(1, QPoint(400, 60));
  screen->settle();
  EXPECT_NEAR(chart->zoomLevel(), 4, 1e-9);
  EXPECT_GE(dayWidthOf(chart->days()) * chart->zoomLevel(), 5);
  EXPECT_FALSE(chart->painterInput().steps.empty());
  // An en dash marks a span of dates: it must be gone from the step titles, now single days, but
  // present in the range label.
  EXPECT_EQ(chart->painterInput().steps.front().title.contains(QString::fromUtf8("\u2013")), false);
  const KitLabel* range = course->rangeLabel();
  EXPECT_EQ(range->objectName(), "grafiek-bereik");
  EXPECT_TRUE(range->text().contains(QString::fromUtf8("\u2013")));
  EXPECT_TRUE(course->scaleLabel()->text().endsWith(" u per dag"));
}

TEST_F(Chart, ThePickerAsksForAnotherPeriod) {
  screen = std::make_unique<ScreenHarness>(ScreenSetup{kDesktopSize, Brightness::Light, "en"});
  screen->start();
  platform::FixedMotion motion(false);
  // Takes the motion setting out again, also when an ASSERT returns early. Declared after motion,
  // it is destroyed first, so the installed pointer does not outlive its object.
  struct Installed {
    explicit Installed(const platform::ReducedMotion* m) { platform::ReducedMotion::install(m); }
    ~Installed() { platform::ReducedMotion::install(nullptr); }
  } installed(&motion);
  std::vector<ChartPeriod> asked;
  auto* picker = screen->mount(
      new ChartPeriodPicker(ChartPeriod::month, [&asked](ChartPeriod p) { asked.push_back(p); }, screen->place()));
  screen->settle();
  QWidget* year = named<QWidget>(picker, "grafiek-periode-year");
  ASSERT_TRUE(year);
  EXPECT_EQ(year->accessibleName(), "Year");
  // Month is already chosen, so clicking it must not ask for anything.
  QTest::mouseClick(named<QWidget>(picker, "grafiek-periode-month"), Qt::LeftButton);
  EXPECT_TRUE(asked.empty());
  QTest::mouseClick(year, Qt::LeftButton);
  EXPECT_EQ(asked, std::vector<ChartPeriod>{ChartPeriod::year});
  screen->advance(80ms);
  EXPECT_GT(picker->emphasis(ChartPeriod::year), 0.2);
  EXPECT_LT(picker->emphasis(ChartPeriod::year), 0.8);
  screen->advance(200ms);
  EXPECT_EQ(picker->emphasis(ChartPeriod::year), 1);
  EXPECT_EQ(picker->emphasis(ChartPeriod::month), 0);
  // With animations off the new period shows at once.
  motion.setOff(true);
  picker->setPeriod(ChartPeriod::week);
  EXPECT_EQ(picker->emphasis(ChartPeriod::week), 1);
  EXPECT_EQ(picker->emphasis(ChartPeriod::year), 0);
}

TEST(FigureTiles, ThreeThatFitShareARowWithPadding12) {
  ScreenHarness screen;
  screen.start();
  auto* figures = screen.mount(new FocusFigures(
      {{"langste", "50 min", "longest focus"}, {"gemiddeld", "40 min", "average focus"}, {"sessies", "3", "sessions"}},
      screen.place()));
  figures->setFixedWidth(360);
  screen.settle();
  ASSERT_EQ(figures->tiles().size(), 3u);
  EXPECT_EQ(figures->rowsAt(360), std::vector<int>{3});
  for (FigureTile* tile : figures->tiles()) {
    EXPECT_EQ(tile->padding(), 12);
    EXPECT_EQ(tile->geometry().top(), 0);
  }
  EXPECT_EQ(figures->tiles()[1]->accessibleName(), "40 min, average focus");
  // Too narrow for three: the first alone, then two, padding 14.
  EXPECT_EQ(figures->rowsAt(120), (std::vector<int>{1, 2}));
  // Four tiles go two by two at the same 360 that held three in a row.
  figures->setFigures({{"langste", "50 min", "a"}, {"sessies", "2", "b"}, {"reeks", "3", "c"}, {"x", "1", "d"}});
  EXPECT_EQ(figures->rowsAt(360), (std::vector<int>{2, 2}));
}

}  // namespace
}  // namespace vamsu::app
