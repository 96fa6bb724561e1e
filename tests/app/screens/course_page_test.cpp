/*
 * Covers the course page from its figures down to the arrangement of its blocks. CoursePage mounts
 * the whole page on a seeded study and reads named widgets; Blocks mounts only the arrangement,
 * with plain widgets of known height, so that positions can be compared. The last test takes the
 * full route, from openCourse() to a row added while the page is open. Both fixtures hold one
 * harness and replace it on each call, so widgets from an earlier call are gone after the next.
 */
#include <QAccessible>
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
#include "app/ui/chart/DayStrip.h"
#include "app/ui/chart/FocusFigures.h"
#include "app/ui/chart/StudyChart.h"
#include "app/ui/course/CourseBlocks.h"
#include "app/ui/course/CourseDetailScreen.h"
#include "app/ui/course/CourseParts.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/root/VamsuApp.h"
#include "tests/app/screens/ChartTestHelpers.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::kDesktopSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// The harness's clock stands on Monday 10 June 2024, 06:13 UTC.
using namespace chart_tests;

class CoursePage : public ::testing::Test {
 protected:
  CourseDetailScreen* open(const Json& study, QSize size = kDesktopSize, const QString& language = "nl",
                           bool trees = true) {
    // Assigning the new harness alone would build it while the old one still lived, hence the
    // reset first.
    screen.reset();  // one app at a time
    screen = std::make_unique<ScreenHarness>(ScreenSetup{size, Brightness::Light, language});
    screen->study(study);
    screen->start();
    // Settings live in the store, so they can be set only after start(), and they are set before
    // the page is built so that it shows them from the outset.
    screen->store().settings().setTrees(trees);
    auto* page = screen->mount(new CourseDetailScreen(QStringLiteral("a"), screen->place()));
    screen->settle();
    return page;
  }
  std::unique_ptr<ScreenHarness> screen;
};

TEST_F(CoursePage, AGoalShowsThisWeeksTimeAgainstIt) {
  CourseDetailScreen* page =
      open(studyWith(activity({{"weekly_goal", 2}}), {row("1", "a", "2024-06-10T05:00:00.000Z", 30)}));
  EXPECT_EQ(textOf(page, "bezigheid-week"), "30 min");
  EXPECT_EQ(textOf(page, "bezigheid-doel"), "van 2 uur deze week");
  EXPECT_DOUBLE_EQ(named<PaceBar>(page, "bezigheid-tempo")->fraction(), 0.25);
  EXPECT_FALSE(shown(page, "bezigheid-deze-week"));
  EXPECT_TRUE(shown(page, "bezigheid-totaal"));
  EXPECT_TRUE(shown(page, "vak-grafiek"));
  EXPECT_TRUE(shown(page, "vak-boom"));
  // The tree is visible on screen but reported as invisible to assistive technology.
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(named<QWidget>(page, "vak-boom"))->state().invisible);
}

TEST_F(CoursePage, WithoutAGoalTheWeekIsAFigureRow) {
  // Both sessions are from the autumn before, so this week shows "0 h" while the total is 95 + 40
  // = 135 and the longest 95.
  CourseDetailScreen* page = open(studyWith(activity(), {row("1", "a", "2023-11-01T10:00:00.000Z", 95),
                                                         row("2", "a", "2023-11-02T10:00:00.000Z", 40)}),
                                  kDesktopSize, "en");
  EXPECT_FALSE(shown(page, "bezigheid-week"));
  ASSERT_TRUE(shown(page, "bezigheid-deze-week"));
  EXPECT_EQ(named<Stat>(page, "bezigheid-deze-week")->value(), "0 h");
  EXPECT_EQ(named<Stat>(page, "bezigheid-totaal")->label(), "Total");
  EXPECT_EQ(named<Stat>(page, "bezigheid-totaal")->value(), fmtMinutes(135));
  EXPECT_EQ(named<Stat>(page, "bezigheid-langste")->value(), fmtMinutes(95));
  EXPECT_FALSE(shown(page, "bezigheid-leeg"));
}

TEST_F(CoursePage, NothingYetIsOneLineUntilASessionRuns) {
  CourseDetailScreen* page = open(studyWith(activity()), kDesktopSize, "en");
  // Searches inside this block only, and keeps the pointer while a session starts. The block
  // therefore has to change its contents in place for the last check to hold.
  const auto* blockView = page->blocks()->block("studietijd")->view();
  ASSERT_TRUE(shown(blockView, "bezigheid-leeg"));
  EXPECT_EQ(named<EmptyLine>(blockView, "bezigheid-leeg")->findChild<KitLabel*>()->text(), "No focus time yet");
  for (const char* other : {"bezigheid-week", "bezigheid-totaal", "bezigheid-langste", "vak-grafiek",
                            "bezigheid-dagstrook", "bezigheid-deze-week"}) {
    EXPECT_FALSE(shown(blockView, other)) << other;
  }
  screen->store().focus().startFocus(QStringLiteral("a"));
  screen->settle();
  EXPECT_FALSE(shown(blockView, "bezigheid-leeg"));
}

TEST_F(CoursePage, TreesOffLeaveTheFocusTimeAndAGoneCourseNothing) {
  CourseDetailScreen* page = open(studyWith(activity()), kDesktopSize, "nl", false);
  EXPECT_EQ(page->blocks()->block("boom"), nullptr);
  EXPECT_NE(page->blocks()->block("studietijd"), nullptr);
  // The new study holds only course b, so the open page has lost its course a and must turn empty
  // instead of showing old figures.
  screen->changeElsewhere(studyWith(Json{{"id", "b"}, {"name", "Ander"}, {"sort", 1}}));
  EXPECT_TRUE(page->empty());
}

TEST_F(CoursePage, ADayShapeGetsItsStrip) {
  Json rows = Json::array();
  // Five sessions on five days, all at 19:00 UTC, give the day a clear shape. The date is built
  // with a fixed "0", which fits day numbers up to 9.
  for (int i = 0; i < 5; ++i) rows.push_back(row(std::to_string(i), "a", "2023-11-0" + std::to_string(i + 1) + "T19:00:00.000Z", 40));
  CourseDetailScreen* page = open(studyWith(activity(), rows));
  auto* strip = named<DayStrip>(page, "bezigheid-dagstrook");
  ASSERT_TRUE(strip && strip->isVisibleTo(page));
  EXPECT_FALSE(strip->word().isEmpty());
  EXPECT_TRUE(strip->accessibleName().startsWith("Piano, Meeste focus: "));
}

class Blocks : public ::testing::Test {
 protected:
  // The width decides between one and two columns. The layout is stored before the blocks are
  // built, so they start from it; the default {} means nothing has been arranged yet.
  CourseBlocks* mount(int width, bool editing = false, StoreSettings::CourseLayout layout = {}) {
    screen.reset();  // one app at a time
    screen = std::make_unique<ScreenHarness>(ScreenSetup{kDesktopSize, Brightness::Light, "nl"});
    screen->study(studyWith(activity()));
    screen->start();
    screen->store().settings().setCourseLayout(layout);
    auto* holder = screen->mount(new QWidget(screen->place()));
    const auto block = [holder](int h) {
      auto* w = new QWidget(holder);
      // Fixed heights make the positions depend only on the arrangement and not on what a real
      // block contains.
      w->setFixedHeight(h);
      return w;
    };
    // The list after the views is the default order, used for blocks that the stored layout does
    // not mention.
    auto* blocks = new CourseBlocks({{"boom", block(300)}, {"studietijd", block(200)}}, {"boom", "studietijd"},
                                    editing, holder);
    blocks->setGeometry(0, 0, width, 600);
    blocks->show();
    screen->settle();
    return blocks;
  }
  std::unique_ptr<ScreenHarness> screen;
};

TEST_F(Blocks, TwoColumnsFrom760) {
  CourseBlocks* wide = mount(760);
  EXPECT_TRUE(wide->twoColumns());
  // One entry per block, in default order, with its column: boom in 0 and studietijd in 1.
  EXPECT_EQ(wide->placement(), (std::vector<int>{0, 1}));
  EXPECT_EQ(wide->block("studietijd")->geometry().top(), wide->block("boom")->geometry().top());
  // One pixel less gives a single column. This mount destroys the first harness, so wide must not
  // be used from here on.
  CourseBlocks* narrow = mount(759);
  EXPECT_FALSE(narrow->twoColumns());
  EXPECT_GT(narrow->block("studietijd")->geometry().top(), narrow->block("boom")->geometry().bottom());
}

TEST_F(Blocks, AStoredNarrowOrderLeadsInOneColumn) {
  // The layout holds the left column, the right column and the narrow order. Only the last is used
  // in one column, and boom, which it does not name, follows after studietijd.
  CourseBlocks* blocks = mount(759, false, {{}, {}, {"studietijd"}});
  EXPECT_EQ(blocks->shown().first, (std::vector<QString>{"studietijd", "boom"}));
  EXPECT_LT(blocks->block("studietijd")->geometry().top(), blocks->block("boom")->geometry().top());
  EXPECT_EQ(CourseBlocks::fit({"boom"}, {"boom", "studietijd"}), (std::vector<QString>{"boom", "studietijd"}));
  // "weg" is not among the blocks and is dropped, the stored "studietijd" keeps its lead, and the
  // missing "boom" is added behind it.
  EXPECT_EQ(CourseBlocks::fit({"weg", "studietijd"}, {"boom", "studietijd"}),
            (std::vector<QString>{"studietijd", "boom"}));
}

TEST_F(Blocks, StoredColumnsSkipGoneBlocksAndPlaceNewOnes) {
  // The left column names only a block that no longer exists, so it would be empty. boom is in
  // neither column and lands there, while studietijd keeps its stored place on the right.
  CourseBlocks* blocks = mount(800, false, {{"weg"}, {"studietijd"}, {}});
  EXPECT_EQ(blocks->shown().first, (std::vector<QString>{"boom"}));
  EXPECT_EQ(blocks->shown().second, (std::vector<QString>{"studietijd"}));
}

TEST_F(Blocks, EditingMovesAndStoresTheArrangement) {
  CourseBlocks* blocks = mount(759, true);
  CourseBlocks::Block* boom = blocks->block("boom");
  ASSERT_TRUE(boom->arrow("Omhoog"));
  EXPECT_FALSE(boom->arrow("Omhoog")->isEnabled());
  // In one column there is nowhere to go sideways, so that arrow is not made at all, whereas an
  // arrow that merely cannot be used now exists but is disabled.
  EXPECT_EQ(boom->arrow("Naar links"), nullptr);
  QTest::mouseClick(blocks->block("studietijd")->arrow("Omlaag"), Qt::LeftButton);
  screen->settle();
  EXPECT_TRUE(screen->store().settings().courseLayout().narrow.empty());  // the last block cannot go down
  // One step down swaps the two blocks, and the whole order is stored, not only the block that
  // moved.
  QTest::mouseClick(boom->arrow("Omlaag"), Qt::LeftButton);
  screen->settle();
  EXPECT_EQ(screen->store().settings().courseLayout().narrow, (std::vector<QString>{"studietijd", "boom"}));
  // Two columns: start from what the masonry showed; across moves store both.
  CourseBlocks* wide = mount(800, true);
  CourseBlocks::Block* left = wide->block("boom");
  EXPECT_FALSE(left->arrow("Naar links")->isEnabled());
  QTest::mouseClick(left->arrow("Naar rechts"), Qt::LeftButton);
  screen->settle();
  // The move empties the left column and puts boom ahead of studietijd in the right one. Both
  // columns are stored, the empty one included.
  EXPECT_TRUE(screen->store().settings().courseLayout().left.empty());
  EXPECT_EQ(screen->store().settings().courseLayout().right, (std::vector<QString>{"boom", "studietijd"}));
  EXPECT_TRUE(named<QWidget>(wide, "blok-standaard"));
}

TEST_F(Blocks, TheMasonryFillsTheShorterColumn) {
  screen = std::make_unique<ScreenHarness>();
  screen->start();
  QWidget host;
  std::vector<int> placed;
  // The width of 210 less the gap of 10 leaves two columns of 100. The callback reports the column
  // of each child.
  auto* masonry = new Masonry(10, [&placed](const std::vector<int>& c) { placed = c; }, &host);
  // Traced: 0 goes left and leaves that column at 0, so 50 goes left as well, at top 0. 30 goes
  // right, and 10 follows it there because 30 is less than 50, at 30 + 10 = 40. Both columns then
  // end at 50, which is the height for this width.
  for (int h : {0, 50, 30, 10}) {
    auto* w = new QWidget(&host);
    w->setFixedHeight(h);
    masonry->addWidget(w);
  }
  masonry->setGeometry(QRect(0, 0, 210, 400));
  // An empty child leaves its column at 0: the next one gets no gap.
  EXPECT_EQ(placed, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(masonry->itemAt(1)->geometry().top(), 0);
  EXPECT_EQ(masonry->itemAt(3)->geometry().top(), 40);
  EXPECT_EQ(masonry->heightForWidth(210), 50);
}

TEST(CourseEndToEnd, OpenCoursePushesThePageAndNewRowsShowAtOnce) {
  // Has to come before openCourse(), which relies on the installed makers to build the page it
  // pushes.
  installScreenMakers();
  ScreenHarness screen({kDesktopSize, Brightness::Light, "nl"});
  screen.study(studyWith(activity(), {row("1", "a", "2024-06-10T04:00:00.000Z", 30)}));
  screen.start();
  openCourse(screen.place(), QStringLiteral("a"));
  screen.settle();
  auto* page = screen.root().findChild<CourseDetailScreen*>();
  ASSERT_TRUE(page);
  EXPECT_EQ(CourseInView::current(), QStringLiteral("a"));
  EXPECT_EQ(named<Stat>(page, "bezigheid-totaal")->value(), "30 min");
  // Written through the store while the page is open. The same page pointer is read afterwards, so
  // the total has to go from 30 to 75 without the page being opened again.
  auto done = screen.store().add("study_sessions", Json{{"course_id", "a"}, {"started_at", "2024-06-10T05:00:00.000Z"},
                                                         {"minutes", 45}, {"session_id", "x"}});
  screen.settle();
  EXPECT_EQ(named<Stat>(page, "bezigheid-totaal")->value(), fmtMinutes(75));
  auto* chart = page->findChild<StudyChart*>();
  ASSERT_TRUE(chart);
  // Adds up all days and parts, so the check does not depend on how the chart divides the 75
  // minutes.
  double sum = 0;
  for (const ChartDay& d : chart->days()) {
    for (const ChartPart& p : d.parts) sum += p.minutes;
  }
  EXPECT_EQ(sum, 75);
}

}  // namespace
}  // namespace vamsu::app
