/*
 * Tests the overview page, mostly inside the whole app: open builds a harness over a JSON study,
 * starts it and returns the page the shell shows. The helper functions make that JSON, and the
 * tests then read labels by object name, click real widgets or swap the study with changeElsewhere
 * to see the living page follow. Widgets found through one open are gone after the next and have
 * to be looked up again. The all-time choice and the update check are static state, which TearDown
 * puts back for the next test.
 */
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/chart/ChartPeriodPicker.h"
#include "app/ui/chart/CourseStudyChart.h"
#include "app/ui/chart/FocusFigures.h"
#include "app/ui/course/CourseDetailScreen.h"
#include "app/ui/course/CourseParts.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/nav/PageStack.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/overview/FocusHomeScreen.h"
#include "app/ui/screens/overview/FocusTimeCard.h"
#include "app/ui/screens/overview/HoursSection.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/sheets/ActivitySheet.h"
#include "app/ui/support/UpdateCard.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/ForestSection.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using overview::ActivityRow;
using overview::FocusHomeScreen;
using overview::HoursSection;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::PaintCounter;
using testing::ScreenHarness;
using testing::ScreenSetup;

// The harness's clock stands on Monday 10 June 2024, 08:13 in Amsterdam.
Json session(const std::string& id, const std::string& course, const std::string& at, int minutes) {
  // The time is in UTC: 2024-06-10T04:00Z is 06:00 in Amsterdam's summer time, before the
  // harness's 08:13 and so already in this week. The session id is the row id with an s in front,
  // which keeps it distinct for distinct rows.
  return Json{{"id", id}, {"course_id", course}, {"started_at", at}, {"minutes", minutes}, {"session_id", "s" + id}};
}

// Sort doubles as the colour number. The keys of extra are written last, so they add to the
// defaults and win over one of the same name.
Json activity(const std::string& id, const std::string& name, int sort, Json extra = Json::object()) {
  Json c{{"id", id}, {"name", name}, {"sort", sort}, {"color", sort}};
  for (auto& [k, v] : extra.items()) c[k] = v;
  return c;
}

Json studyOf(Json courses, Json sessions = Json::array()) {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
              {"courses", courses},
              {"study_sessions", sessions}};
}

// A 2.5-hour goal for piano, none for reading; this week 90 minutes of piano.
Json goalStudy(int pianoMinutes = 90) {
  return studyOf({activity("a", "Piano", 1, {{"weekly_goal", 2.5}}), activity("b", "Lezen", 2)},
                 {session("1", "a", "2024-06-10T04:00:00.000Z", pianoMinutes)});
}

// A missing label gives an empty string, just as an empty label does, so a test that must tell
// them apart has to find the widget itself.
QString textOf(const QWidget* root, const char* name) {
  const auto* label = root->findChild<KitLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QString();
}

// isVisibleTo asks whether w would show if top did, so the result does not depend on top being on
// screen. Null counts as not shown, which lets callers pass a findChild result directly.
bool shown(const QWidget* w, const QWidget* top) { return w && w->isVisibleTo(top); }

// The assertion stops a null target but only leaves this helper; the calling test goes on after
// it. Settling afterwards lets the app handle the click before the test looks.
void click(ScreenHarness& screen, QWidget* target) {
  ASSERT_TRUE(target);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  screen.settle();
}

class Overview : public ::testing::Test {
 protected:
  void SetUp() override { installScreenMakers(true); }
  void TearDown() override {
    HoursSection::setAllTime(false);
    UpdateCard::setUpdateCheck(nullptr);
  }

  // The app over `study`, on the overview as the shell shows it.
  FocusHomeScreen* open(const Json& study, ScreenSetup setup = {kDesktopSize}) {
    screen.reset();  // one app at a time
    screen = std::make_unique<ScreenHarness>(setup);
    screen->study(study);
    screen->start();
    screen->settle();
    shell_ = screen->place()->findChild<shell::Shell*>();
    return screen->place()->findChild<FocusHomeScreen*>();
  }
  ActivityRow* row(FocusHomeScreen* page, const char* id) {
    return page->findChild<ActivityRow*>(QStringLiteral("bezigheid-rij-") + QString::fromLatin1(id));
  }

  std::unique_ptr<ScreenHarness> screen;
  // Set by open, and still null in the test that mounts the page without it.
  shell::Shell* shell_ = nullptr;
};

TEST_F(Overview, AGoalShowsTheWeeksTimeAgainstItAndItsBar) {
  for (const QString& language : {QStringLiteral("nl"), QStringLiteral("en")}) {
    const bool nl = language == QStringLiteral("nl");
    FocusHomeScreen* page = open(goalStudy(), {kDesktopSize, Brightness::Light, language});
    ASSERT_TRUE(page);
    ActivityRow* piano = row(page, "a");
    ASSERT_TRUE(piano);
    EXPECT_EQ(textOf(piano, "bezigheid-uren"), nl ? "1 u 30 van 2,5 u" : "1 h 30 of 2.5 h");
    ASSERT_TRUE(shown(piano->bar(), piano));
    // 90 minutes of a goal of 2.5 hours, which is 150 minutes, is 0.6.
    EXPECT_DOUBLE_EQ(piano->bar()->fraction(), 0.6);
    EXPECT_EQ(piano->pressable()->accessibleName(), "Piano, " + textOf(piano, "bezigheid-uren"));
    // Without a goal: only the time, no bar; without time the zero text.
    ActivityRow* reading = row(page, "b");
    EXPECT_EQ(textOf(reading, "bezigheid-uren"), nl ? "0 u" : "0 h");
    EXPECT_FALSE(shown(reading->bar(), reading));
    EXPECT_EQ(textOf(page, "week-totaal"), nl ? "1 u 30" : "1 h 30");
    EXPECT_EQ(textOf(page, "uren-titel"), nl ? "Deze week" : "This week");
  }
  // More than the goal fills the bar; the row is the same, updated in place.
  FocusHomeScreen* page = open(goalStudy());
  ActivityRow* piano = row(page, "a");
  // 200 of 150 minutes would be 1.33, so the fraction has to be capped at 1.0. The study is
  // swapped under the open page, and finding the same row pointer afterwards shows that the row
  // was not rebuilt.
  screen->changeElsewhere(goalStudy(200));
  EXPECT_EQ(row(page, "a"), piano);
  EXPECT_EQ(textOf(piano, "bezigheid-uren"), "3 u 20 van 2,5 u");
  EXPECT_DOUBLE_EQ(piano->bar()->fraction(), 1.0);
}

TEST_F(Overview, AllTimeShowsNeitherGoalNorChange) {
  Json study = goalStudy();
  // 3 June is the Monday before, and 06:00 local lies earlier in its week than 08:13 does in this
  // one, so the 60 minutes count in the comparison and the change is 90 - 60 = +30. The January
  // row must stay out of both weeks.
  study["study_sessions"].push_back(session("2", "a", "2024-06-03T04:00:00.000Z", 60));  // last week
  study["study_sessions"].push_back(session("3", "b", "2024-01-03T10:00:00.000Z", 45));  // long ago
  FocusHomeScreen* page = open(study);
  HoursSection* hours = page->hours();
  // This week 90 against 60 at the same moment last week.
  EXPECT_EQ(hours->change(), QStringLiteral("+30 min"));
  EXPECT_TRUE(shown(page->findChild<QWidget*>("week-verschil"), page));
  EXPECT_EQ(page->findChild<QWidget*>("week-verschil")->accessibleName(), "+30 min tegenover vorige week");

  click(*screen, hours->choice());
  ASSERT_TRUE(hours->menu());
  ASSERT_TRUE(hours->menu()->isVisible());
  const auto actions = hours->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isChecked());
  EXPECT_EQ(hours->menu()->activeAction(), actions[0]);
  EXPECT_GE(hours->menu()->actionGeometry(actions[1]).height(), 48);
  // The menu stands 4 below the title, at its left edge.
  const QPoint under = hours->choice()->mapToGlobal(QPoint(0, hours->choice()->height() + 4));
  EXPECT_EQ(hours->menu()->pos().x(), under.x());
  EXPECT_GE(hours->menu()->pos().y(), under.y());
  click(*screen, hours->menu()->findChild<QWidget*>("uren-altijd"));

  EXPECT_TRUE(HoursSection::allTime());
  EXPECT_EQ(textOf(page, "uren-titel"), "Altijd");
  ActivityRow* piano = row(page, "a");
  // 90 + 60 minutes make 2 u 30 for piano; with the 45 of reading the total is 195 minutes, or 3 u
  // 15. The goal is per week, so it has no place in the text or the bar here.
  EXPECT_EQ(textOf(piano, "bezigheid-uren"), "2 u 30");
  EXPECT_FALSE(shown(piano->bar(), piano));
  EXPECT_EQ(textOf(row(page, "b"), "bezigheid-uren"), "45 min");
  EXPECT_EQ(textOf(page, "week-totaal"), "3 u 15");
  EXPECT_EQ(hours->change(), std::nullopt);
  EXPECT_FALSE(shown(page->findChild<QWidget*>("week-verschil"), page));

  // The choice holds for the run: a new overview opens on all time.
  FocusHomeScreen* again = open(study);
  // The flag is static on HoursSection, so it outlives the harness that open throws away.
  EXPECT_EQ(textOf(again, "uren-titel"), "Altijd");
}

TEST_F(Overview, AWeekLikeTheLastOrWithoutALastShowsOnlyTheTotal) {
  Json study = goalStudy();
  study["study_sessions"].push_back(session("2", "a", "2024-06-03T04:00:00.000Z", 90));
  FocusHomeScreen* page = open(study);
  // 90 against 90 is a difference of zero, which gives no value rather than a change of 0 min.
  EXPECT_EQ(page->hours()->change(), std::nullopt);
  EXPECT_EQ(textOf(page, "week-totaal"), "1 u 30");
  EXPECT_FALSE(shown(page->findChild<QWidget*>("week-verschil"), page));
  page = open(goalStudy());
  // Without a session last week there is nothing to compare with, so the 90 minutes are not shown
  // as a gain.
  EXPECT_EQ(page->hours()->change(), std::nullopt);
  EXPECT_TRUE(shown(page->hours()->totalLine(), page));
}

TEST_F(Overview, WithoutStudyRowsNoTotalAndNoFocusTime) {
  FocusHomeScreen* page = open(studyOf({activity("a", "Piano", 1, {{"weekly_goal", 2}})}));
  EXPECT_FALSE(shown(page->focusTimeBlock(), page));
  // Only visible labels count, since a hidden block may keep its heading in the widget tree.
  for (const KitLabel* label : page->findChildren<KitLabel*>()) {
    if (label->isVisibleTo(page)) {
      EXPECT_NE(label->text(), "Focustijd");
    }
  }
  EXPECT_FALSE(shown(page->hours()->totalLine(), page));
  // A goal with no time yet keeps its "van 2 u" text, with the bar at 0.0. The whole number 2 is
  // written without decimals, unlike 2,5.
  EXPECT_EQ(textOf(row(page, "a"), "bezigheid-uren"), "0 u van 2 u");
  EXPECT_DOUBLE_EQ(row(page, "a")->bar()->fraction(), 0.0);
  // The first row brings the chart and the figures.
  screen->changeElsewhere(studyOf({activity("a", "Piano", 1, {{"weekly_goal", 2}})},
                                  {session("1", "a", "2024-06-10T04:00:00.000Z", 30)}));
  ASSERT_TRUE(shown(page->focusTimeBlock(), page));
  EXPECT_TRUE(shown(page->focusTime()->chart(), page));
  EXPECT_FALSE(page->focusTime()->figures()->tiles().empty());
  EXPECT_EQ(textOf(page, "week-totaal"), "30 min");
}

TEST_F(Overview, WithoutActivitiesTheEmptyLineAddsOne) {
  // A study with a programme always gets its general activity; before
  // that the page stands on a study without any.
  screen = std::make_unique<ScreenHarness>(ScreenSetup{kDesktopSize});
  screen->study(Json{{"courses", Json::array()}});
  screen->start();
  auto* page = screen->mount(new FocusHomeScreen(screen->place()));
  screen->settle();
  EXPECT_TRUE(page->hours()->rows().empty());
  ASSERT_TRUE(shown(page->hours()->empty(), page));
  bool saysNone = false;
  for (const KitLabel* label : page->hours()->empty()->findChildren<KitLabel*>()) {
    saysNone = saysNone || label->text() == "Nog geen bezigheden";
  }
  EXPECT_TRUE(saysNone);
  // No trees and no meadow: no forest either.
  EXPECT_FALSE(shown(page->forestBlock(), page));
  auto* link = page->findChild<QWidget*>("bezigheid-link");
  ASSERT_TRUE(link);
  click(*screen, link->findChild<Pressable*>());
  // The sheet opens as a route on the root navigator, so it is looked for there and not among the
  // page's own children.
  RootNavigator* navigator = RootNavigator::find(screen->place());
  ASSERT_TRUE(navigator && navigator->top());
  EXPECT_TRUE(navigator->top()->findChild<ActivitySheet*>());
}

TEST_F(Overview, TheHeaderButtonAddsAnActivity) {
  FocusHomeScreen* page = open(goalStudy(), {kPhoneSize});
  EXPECT_EQ(page->frame()->header()->title()->text(), "Overzicht");
  EXPECT_EQ(page->addButton()->accessibleName(), "Bezigheid toevoegen");
  // The floating tab bar (86 over no safe inset) leaves the page's foot free.
  EXPECT_EQ(page->findChild<QWidget*>("tabbalk-ruimte")->height(), 86 - 14);
  click(*screen, page->addButton()->pressable());
  RootNavigator* navigator = RootNavigator::find(screen->place());
  ASSERT_TRUE(navigator && navigator->top());
  EXPECT_TRUE(navigator->top()->findChild<ActivitySheet*>());
}

TEST_F(Overview, ATabChangeBringsTheChartBackToTheMonth) {
  FocusHomeScreen* page = open(goalStudy());
  overview::FocusTimeCard* card = page->focusTime();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->period(), ChartPeriod::month);
  CourseStudyChart* first = card->chart();
  EXPECT_EQ(first->objectName(), "focustijd-0");
  click(*screen, card->picker()->findChild<QWidget*>("grafiek-periode-year"));
  EXPECT_EQ(card->period(), ChartPeriod::year);
  // Another period keeps the same chart widget; the tab changes below replace it.
  EXPECT_EQ(card->chart(), first);

  // Leaving for tab 2 and coming back to tab 0 are two tab changes, and each counts as a restart.
  // The count is part of the chart's object name, so focustijd-0 is followed here by focustijd-2.
  const int restarts = card->restarts();
  shell_->select(2);
  screen->settle();
  shell_->select(0);
  screen->settle();
  EXPECT_EQ(card->period(), ChartPeriod::month);
  EXPECT_EQ(card->picker()->period(), ChartPeriod::month);
  EXPECT_EQ(card->restarts(), restarts + 2);
  EXPECT_EQ(card->chart()->objectName(), QStringLiteral("focustijd-%1").arg(restarts + 2));
  EXPECT_NE(card->chart(), first);
  EXPECT_TRUE(shown(card->chart(), page));
}

TEST_F(Overview, TreesOffShowDotsAndNoForest) {
  FocusHomeScreen* page = open(goalStudy());
  ASSERT_TRUE(shown(page->forestBlock(), page));
  ASSERT_TRUE(page->forest());
  EXPECT_EQ(page->forest()->courses().size(), 2u);
  ActivityRow* piano = row(page, "a");
  ASSERT_TRUE(piano->tree());
  EXPECT_EQ(piano->tree()->config().size, 52);
  EXPECT_TRUE(piano->tree()->config().ground);
  EXPECT_FALSE(piano->tree()->config().dim);
  EXPECT_GT(piano->tree()->config().state.growth, 0);
  screen->store().settings().setTrees(false);
  screen->settle();
  EXPECT_FALSE(shown(page->forestBlock(), page));
  // tree() is null while trees are off, so code that reads it must allow for that. Switching them
  // back on gives the same row a tree again.
  EXPECT_EQ(piano->tree(), nullptr);
  EXPECT_TRUE(shown(piano->findChild<QWidget*>("bezigheid-stip"), piano));
  screen->store().settings().setTrees(true);
  screen->settle();
  EXPECT_TRUE(shown(page->forestBlock(), page));
  EXPECT_TRUE(piano->tree());
}

TEST_F(Overview, ARunningSessionGrowsItsTreeAndRepaintsNothingElse) {
  FocusHomeScreen* page = open(goalStudy());
  ActivityRow* piano = row(page, "a");
  ActivityRow* reading = row(page, "b");
  screen->store().focus().startFocus(QStringLiteral("b"));
  screen->settle();
  screen->advance(90s);
  // Both states are copies, so the 30 seconds that follow cannot change them. The paint counter
  // starts only after the 90-second lead-in, which leaves out the repaints that come from starting
  // the session.
  const TreeState before = reading->tree()->config().state;
  const TreeState pianoTree = piano->tree()->config().state;
  PaintCounter painted(page);
  screen->advance(30s);
  EXPECT_EQ(row(page, "a"), piano);
  EXPECT_EQ(row(page, "b"), reading);
  EXPECT_NE(reading->tree()->config().state, before);
  EXPECT_EQ(piano->tree()->config().state, pianoTree);
  // The running session must not touch a single label: a repaint here would mean that the passing
  // time redraws text along with the tree.
  for (const KitLabel* label : page->findChildren<KitLabel*>()) {
    EXPECT_FALSE(painted.painted().contains(label)) << label->objectName().toStdString() << " "
                                                    << label->text().toStdString();
  }
  EXPECT_FALSE(painted.painted().contains(piano->tree()));
}

TEST_F(Overview, AnInstalledUpdateCheckShowsItsCard) {
  // A minimal check that is visible only when asked with inFocus false.
  class Check : public UpdateView {
   public:
    bool storeFound() const override { return true; }
    bool visible(bool inFocus) const override { return !inFocus; }
    QString page() const override { return QStringLiteral("https://tirlu.app/"); }
    void dismiss() override {}
  } check;
  FocusHomeScreen* page = open(goalStudy());
  EXPECT_FALSE(page->findChild<UpdateCard*>());
  UpdateCard::setUpdateCheck(&check);
  page = open(goalStudy());
  auto* card = page->findChild<UpdateCard*>();
  ASSERT_TRUE(card);
  EXPECT_TRUE(shown(card, page));
  EXPECT_LT(card->mapTo(page, QPoint()).y(), page->hours()->mapTo(page, QPoint()).y());
}

// The real root: the overview is the shell's first page, and a click on a
// row opens the course page over it, whose back button returns.
TEST_F(Overview, ARowOpensItsCoursePageInTheShell) {
  for (const QSize size : {kDesktopSize, kPhoneSize}) {
    FocusHomeScreen* page = open(goalStudy(), {size});
    ASSERT_TRUE(shell_);
    ASSERT_TRUE(page);
    EXPECT_TRUE(shell_->findChild<QWidget*>("tabPage-0")->isAncestorOf(page));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->findChild<QWidget*>("tabbalk-ruimte")->height(), size == kPhoneSize ? 72 : 0);
    click(*screen, row(page, "b")->pressable());
    // CourseInView names the open course only while its page is up: b after the click, nothing
    // after the back button.
    EXPECT_EQ(CourseInView::current(), QStringLiteral("b"));
    auto* course = shell_->pages()->currentWidget()->findChild<CourseDetailScreen*>();
    ASSERT_TRUE(course);
    EXPECT_EQ(course->courseId(), "b");
    EXPECT_TRUE(course->isVisible());
    // The overview is hidden, not destroyed, while the course page lies over it; the same pointer
    // is visible again after going back.
    EXPECT_FALSE(page->isVisible());
    click(*screen, course->findChild<HeaderCircle*>("pageBack")->pressable());
    EXPECT_EQ(CourseInView::current(), std::nullopt);
    // Nothing left to pop means that the back button removed the course page rather than putting
    // another page on top.
    EXPECT_FALSE(shell_->pages()->canPop());
    EXPECT_TRUE(page->isVisible());
  }
}

}  // namespace
}  // namespace vamsu::app
