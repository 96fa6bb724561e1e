/*
 * Tests the app's shell by running it inside a ScreenHarness: a test gives the harness a small
 * study, starts the app, then resizes, taps, presses keys or sets a lock state, and reads the
 * outcome from the shell, the top route or the store. The ShellTest cases are parametrised on the
 * lock flag, so each runs twice. Page makers, offer links, once-a-run flags and environment
 * switches are shared by the whole process, so the fixture puts them back after a test. What the
 * app must see at startup has to be in place before start(). Plain TEST cases near the end check
 * the tab, key, swipe, dark-page and blur functions directly.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/core/AppDevice.h"
#include "app/data/AppError.h"
#include "app/data/device/MenuBarMenu.h"
#include "app/data/device/MenuShell.h"
#include "app/data/store/lockbridge/TagSwitch.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/focusparts/WeeklyGoalField.h"
#include "app/ui/sheets/ActivitySheet.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/sheets/TaskSheet.h"
#include "app/ui/sheets/TaskView.h"
#include "app/ui/support/DataLinkLine.h"
#include "platform/paths/AppPaths.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/Capsule.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/nav/PageStack.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/CloudSync.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/shell/ShellBars.h"
#include "app/ui/screens/shell/ShellTabs.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/tree/CourseTree.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using shell::Shell;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;

// The smallest study the tests share: two courses in a fixed order, with no weekly goal and no
// task. Tests refer to the ids c1 and c2, so keep those; a test that needs a goal or a task adds
// it to its own copy.
Json focusStudy() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
              {"courses", {Json{{"id", "c1"}, {"name", "Lezen"}, {"sort", 1}, {"color", 2}},
                           Json{{"id", "c2"}, {"name", "Piano"}, {"sort", 2}, {"color", 4}}}}};
}

// Clicks the middle of the Pressable that belongs to the widget: the widget itself, else the first
// Pressable found below it, else the bare widget. This lets a test name a row or a wrapper without
// knowing its parts. On null the ASSERT leaves only this helper, so the test is marked failed but
// carries on with its next line.
void tap(QWidget* widget) {
  ASSERT_TRUE(widget);
  QWidget* press = qobject_cast<Pressable*>(widget);
  if (!press) press = widget->findChild<Pressable*>();
  if (!press) press = widget;
  QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
}

// Searches below the harness's place. Tests that build a second Shell there keep their own pointer
// instead of asking here.
Shell* shellOf(ScreenHarness& screen) { return screen.place()->findChild<Shell*>(); }

// Null when there is no navigator, which the tests also read as "no sheet is open". Routes come
// and go, so the tests ask again after each opening or pop rather than holding on to an old one
// for long.
Route* topRoute(ScreenHarness& screen) {
  RootNavigator* navigator = RootNavigator::find(screen.place());
  return navigator ? navigator->top() : nullptr;
}

// A tall scrolling page for a focus place, so tabs have scroll positions.
QWidget* tallPage(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  auto* content = new QWidget;
  // The window is 800 high once resized, so a content height of 3000 leaves at least 2200 to
  // scroll. The offsets 250 and 400 used below fit in that range; with shorter content setValue()
  // would clamp them and the comparisons would fail.
  content->setMinimumHeight(3000);
  // The scroll area takes ownership of the content, so it needs no parent of its own.
  area->setWidget(content);
  area->setWidgetResizable(true);
  return area;
}

// The shell's flags and makers as each test finds them, put back after.
class ShellTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    setMacLockInUse(GetParam());
    // The app installs the real makers when it starts; these take their
    // places for the whole test.
    installScreenMakers();
    // Set after installScreenMakers(), so that the tall pages replace the real ones and not the
    // other way round.
    setShellPlaceMaker(ShellPlace::Overview, tallPage);
    setShellPlaceMaker(ShellPlace::FocusPage, tallPage);
  }
  // Runs even when an ASSERT ended the test early, so the resets here cover tests whose own
  // clean-up was skipped. Hooks often hold references to a test's local variables and must not
  // outlive it. A new process-wide hook or flag used by a test belongs in this list too.
  void TearDown() override {
    setMacLockInUse(false);
    installScreenMakers(true);
    shell::setSettingsLinks({});
    shell::setOfferLinks({});
    shell::setCloudStateAsk({});
    shell::TagSwitchOnce::record = nullptr;
    shell::NotificationsOnce::asking = false;
    shell::NotificationsOnce::done = false;
    shell::TagSwitchOnce::asking = false;
    FocusDark::setHush(0);
    qunsetenv("VAMSU_TAB");
    qunsetenv("VAMSU_MACINDELING");
  }
  // The height is fixed at 800, so the first call also changes a harness that started with another
  // height.
  void resize(ScreenHarness& screen, int width) {
    screen.root().resize(width, 800);
    screen.settle();
  }
  // Starts the app; the root sets the lock flag from the test marker at
  // start, so the test's value goes in after and the frame is chosen again.
  void start(ScreenHarness& screen) {
    // Tests that care about the lock form go through here. Those that call screen.start()
    // themselves run with the value the root chose at startup.
    screen.study(focusStudy());
    screen.start();
    setMacLockInUse(GetParam());
    const int width = screen.root().width();
    // Qt sends no resize event for a size the widget already has. Going one pixel wider and back
    // forces two real resizes, so the frame is chosen with the new flag and the window ends at its
    // old width.
    resize(screen, width + 1);
    resize(screen, width);
  }
};

// Checks first which frame belongs to the width, then that a change of frame swaps the bar alone:
// the page stack, the pushed page and the scroll positions must be the same objects and values
// afterwards.
TEST_P(ShellTest, FrameFollowsTheWidthAndKeepsPagesAndScrolling) {
  ScreenHarness screen({kDesktopSize});
  start(screen);
  Shell* shell = shellOf(screen);
  ASSERT_TRUE(shell);

  if (GetParam()) {
    EXPECT_EQ(shell->frame(), Shell::Frame::MacSide);
    auto* side = qobject_cast<shell::MacSidebar*>(shell->bar());
    ASSERT_TRUE(side);
    EXPECT_EQ(side->width(), 300);
    QStringList titles;
    for (auto* button : side->buttons()) titles << button->accessibleName();
    EXPECT_EQ(titles, (QStringList{"Overzicht", "Focus", "Instellingen"}));
    EXPECT_TRUE(side->buttons()[0]->selected());
  } else {
    EXPECT_EQ(shell->frame(), Shell::Frame::Side);
    EXPECT_TRUE(qobject_cast<shell::Sidebar*>(shell->bar()));
    // 1100 is the first width that gets the full sidebar; one pixel less gives the rail. Both
    // edges are tested so that a change from "at least" to "more than" shows up.
    resize(screen, 1099);
    EXPECT_TRUE(qobject_cast<shell::Rail*>(shell->bar()));
    resize(screen, 1100);
    EXPECT_TRUE(qobject_cast<shell::Sidebar*>(shell->bar()));
    resize(screen, 1200);
  }

  // Every tab's scroll position and a pushed page survive 1200 → 700 → 1200.
  const auto scrollOf = [shell](int id) { return shell->slot(id)->findChild<QScrollArea*>()->verticalScrollBar(); };
  // Each tab is selected before its position is set, and the two values differ, so positions that
  // got swapped between tabs would be noticed as well as lost ones.
  shell->select(2);
  scrollOf(2)->setValue(400);
  shell->select(0);
  scrollOf(0)->setValue(250);
  // A blank page is enough here, because the test follows the identity of the pushed widget and
  // not its content.
  setCoursePageMaker([](const QString&, QWidget* parent) { return new QWidget(parent); });
  openCourse(shell, QStringLiteral("c1"));
  screen.settle();
  // Kept as a pointer to compare later: a rebuilt stack with equal content would still count as a
  // failure.
  PageStack* pages = shell->pages();
  ASSERT_TRUE(pages->canPop());
  QWidget* pushed = pages->currentWidget();
  EXPECT_EQ(CourseInView::current(), QStringLiteral("c1"));

  resize(screen, 700);
  EXPECT_EQ(shell->frame(), Shell::Frame::PhoneBar);
  ASSERT_TRUE(shell->findChild<QWidget*>(QStringLiteral("tab-focus")));
  EXPECT_EQ(shell->pages(), pages);
  resize(screen, 1200);
  EXPECT_EQ(shell->pages(), pages);
  EXPECT_EQ(pages->currentWidget(), pushed);
  EXPECT_EQ(scrollOf(0)->value(), 250);
  EXPECT_EQ(scrollOf(2)->value(), 400);

  // Selecting the tab again pops the page; once more scrolls to the top.
  shell->select(0);
  // The first selection of the current tab is spent on popping the page, so the position must
  // still be 250. With nothing left to pop, the second one scrolls, and the 300 ms give that
  // movement time to finish.
  screen.settle();
  EXPECT_FALSE(pages->canPop());
  EXPECT_EQ(scrollOf(0)->value(), 250);
  shell->select(0);
  screen.advance(300ms);
  EXPECT_EQ(scrollOf(0)->value(), 0);
}

TEST_P(ShellTest, TabletBarFromTheLayoutSwitch) {
  // Set before the harness exists so that the app finds it from the start; TearDown removes it.
  qputenv("VAMSU_MACINDELING", "balk");
  ScreenHarness screen({QSize(780, 800)});
  start(screen);
  Shell* shell = shellOf(screen);
  // The tablet form shows with the computer's lock; without it, the side form.
  EXPECT_EQ(shell->frame(), GetParam() ? Shell::Frame::PadBar : Shell::Frame::Side);
  // 780 is the smallest width for the wide form in both lock settings; at 779 each of them falls
  // back to the phone bar.
  resize(screen, 779);
  EXPECT_EQ(shell->frame(), Shell::Frame::PhoneBar);
}

TEST_P(ShellTest, StartTabZeroShowsTabOneForOneFrame) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  // The app has already started without this switch. It is set now so that the second shell alone
  // reads it, which lets the test look at the tab between the constructor and the first settle().
  qputenv("VAMSU_TAB", "0");
  auto* shell = new Shell(screen.place());
  EXPECT_EQ(shell->tab(), 1);
  screen.settle();
  EXPECT_EQ(shell->tab(), 0);
  // The harness still holds the app's own shell, so the extra one is removed by hand.
  delete shell;
  // startTabOf() gives the tab of the very first frame. 0 and 1 trade places, which is why the
  // shell above begins at 1 before it reaches 0. 2, 3 and 4 stay as they are, while no value and
  // the out-of-range 7 both give 0.
  for (const auto& [value, tab] : std::vector<std::pair<std::optional<int>, int>>{
           {std::nullopt, 0}, {0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {7, 0}}) {
    EXPECT_EQ(shell::startTabOf(value), tab);
  }
}

// Sends a key press to the focused widget as the keyboard does; whether it
// arrived there (not taken by the shell).
bool reaches(QWidget* focused, int key, Qt::KeyboardModifiers mods) {
  // Watches the focused widget through an event filter. A shortcut the shell takes never gets to
  // the widget as a key press, so the flag stays false. The filter returns false itself, so
  // watching does not change what the widget does with the key.
  struct Catch : QObject {
    int key = 0;
    bool got = false;
    bool eventFilter(QObject*, QEvent* e) override {
      // The modifier keys come first, as their own presses.
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == key) got = true;
      return false;
    }
  } catcher;
  catcher.key = key;
  focused->installEventFilter(&catcher);
  QTest::keyPress(focused, Qt::Key(key), mods);
  focused->removeEventFilter(&catcher);
  return catcher.got;
}

TEST_P(ShellTest, KeysAndMenu) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  // The focus sits in tab 0 while tab 4 is selected, so a shortcut that works has a visible tab
  // change to make.
  QWidget* focused = shell->slot(0)->findChild<QScrollArea*>();
  focused->setFocus();
  shell->select(4);

  EXPECT_TRUE(reaches(focused, Qt::Key_2, Qt::ControlModifier));
  EXPECT_TRUE(reaches(focused, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_TRUE(reaches(focused, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier));
  // The shell takes Ctrl+F, yet the tab stays 4. The extra Alt or Shift in the presses above makes
  // them different keys, which must pass through untouched.
  EXPECT_FALSE(reaches(focused, Qt::Key_F, Qt::ControlModifier));
  EXPECT_EQ(shell->tab(), 4);
  EXPECT_FALSE(reaches(focused, Qt::Key_1, Qt::ControlModifier));
  EXPECT_EQ(shell->tab(), 0);

  auto menu = MenuBarSync::shell();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->tabbladen, std::vector<QString>{"Overzicht"});
  EXPECT_EQ(menu->gekozen, 0);
  EXPECT_TRUE(menu->schil);
  shell->select(2);
  // The menu lists a single tab, "Overzicht", and gekozen is an index in that list. Tab 2 is not
  // in it, so nothing is marked and the index is -1.
  EXPECT_EQ(MenuBarSync::shell()->gekozen, -1);
  MenuBarSync::tab(0);
  EXPECT_EQ(shell->tab(), 0);

  // With a sheet open nothing is handled, and the menu says the shell is behind.
  shell->settings();
  screen.settle();
  ASSERT_TRUE(topRoute(screen));
  // Code may still change the tab behind an open sheet; it is the keyboard and the menu that are
  // held back. Moving to tab 2 first makes a wrongly handled "tab 0" visible.
  shell->select(2);
  EXPECT_TRUE(reaches(topRoute(screen)->content(), Qt::Key_1, Qt::ControlModifier));
  EXPECT_EQ(shell->tab(), 2);
  EXPECT_FALSE(MenuBarSync::shell()->schil);
  MenuBarSync::tab(0);
  EXPECT_EQ(shell->tab(), 2);
  topRoute(screen)->pop();
  screen.settle();
  EXPECT_TRUE(MenuBarSync::shell()->schil);

  // The menu's titles come from the current language, so a language change must reach MenuBarSync
  // without any tab being touched.
  screen.setLanguage(QStringLiteral("de"));
  shellOf(screen);
  EXPECT_EQ(MenuBarSync::shell()->tabbladen, std::vector<QString>{QString::fromUtf8("Übersicht")});
}

// A horizontal drag over the pages from `from` by `by`, over `ms`.
void swipe(QWidget* on, QPoint from, int by, int ms) {
  // Sends five equal moves with ms / 5 between them, so distance and time together set the speed.
  // With by = 200 and ms = 100 the pointer passes 40, 80, 120, 160 and 200 at 20 ms apart, about
  // 2000 px/s; with ms = 2000 it is about 100 px/s.
  QTest::mousePress(on, Qt::LeftButton, {}, from);
  const int steps = 5;
  for (int i = 1; i <= steps; ++i) QTest::mouseMove(on, from + QPoint(by * i / steps, 0), ms / steps);
  QTest::mouseRelease(on, Qt::LeftButton, {}, from + QPoint(by, 0), 1);
}

TEST_P(ShellTest, SwipesBetweenTabs) {
  ScreenHarness screen({kPhoneSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  ASSERT_EQ(shell->frame(), Shell::Frame::PhoneBar);
  shell->select(4);
  // The drag is sent to the page inside the tab rather than to the shell, so the test also shows
  // that the shell notices a swipe made over a child widget.
  QWidget* page = shell->slot(4)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(page);
  swipe(page, {100, 300}, -200, 100);  // left: no tab after the settings
  EXPECT_EQ(shell->tab(), 4);
  swipe(page, {100, 300}, 200, 2000);  // 100 px/s: too slow
  EXPECT_EQ(shell->tab(), 4);
  // Fast enough and to the right: the tab before 4 in the phone's list is 2, not 3.
  swipe(page, {100, 300}, 200, 100);
  EXPECT_EQ(shell->tab(), 2);

  setCoursePageMaker([](const QString&, QWidget* parent) { return new QWidget(parent); });
  openCourse(shell, QStringLiteral("c1"));
  screen.settle();
  // The same fast swipe that worked above. With a course page pushed on the stack it must neither
  // change the tab nor pop the page.
  swipe(shell->pages()->currentWidget(), {100, 300}, 200, 100);
  EXPECT_EQ(shell->tab(), 2);
  EXPECT_TRUE(shell->pages()->canPop());
}

TEST_P(ShellTest, TreesOffDoNoShapeWork) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  // Trees are switched off before the second shell is built, so its count covers a whole life
  // without trees. The app's own shell was made earlier and may have asked for shapes already.
  screen.store().settings().setTrees(false);
  screen.settle();
  auto* shell = new Shell(screen.place());
  screen.settle();
  EXPECT_EQ(shell->shapeAsks(), 0);
  // The same shell must start asking once the setting returns, which proves that the zero above
  // came from the setting and not from a counter that never moves.
  screen.store().settings().setTrees(true);
  screen.settle();
  EXPECT_GT(shell->shapeAsks(), 0);
  delete shell;
}

TEST_P(ShellTest, HushedBarWakesThePage) {
  ScreenHarness screen({kPhoneSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  shell->select(2);
  auto* bar = qobject_cast<shell::TabBar*>(shell->bar());
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->shownOpacity(), 1.0);
  FocusDark::setHush(1);
  EXPECT_EQ(bar->shownOpacity(), 0.0);
  // The count is process-wide, so it is compared with its value just before the tap rather than
  // with a fixed number.
  const int wakes = FocusDark::wakes();
  // At hush 1 the bar is invisible, and a tap on it is spent on waking the page: the count rises
  // by one and the tab stays 2. The same tap at hush 0 selects tab 0.
  tap(bar->item(0));
  EXPECT_EQ(FocusDark::wakes(), wakes + 1);
  EXPECT_EQ(shell->tab(), 2);
  FocusDark::setHush(0);
  tap(bar->item(0));
  EXPECT_EQ(shell->tab(), 0);
}

TEST_P(ShellTest, SettingsRows) {
  ScreenHarness screen({kDesktopSize, Brightness::Light, QStringLiteral("en")});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  shell->select(4);
  auto* settings = shell->slot(4)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(settings);
  const auto shown = [settings] {
    std::vector<int> rows;
    for (int n = 1; n <= 9; ++n) {
      // A row that was never made and a row that is hidden both count as not shown. isVisibleTo()
      // asks about the row relative to the settings page, so the answer does not hang on whether
      // the window itself is on screen.
      if (settings->row(n) && settings->row(n)->isVisibleTo(settings)) rows.push_back(n);
    }
    return rows;
  };
  EXPECT_EQ(shown(), (std::vector<int>{4, 5, 7, 8, 9}));
  // The lock state arrives after the page was built, so the rows have to follow it live: 1, 2 and
  // 6 join the list, and 3 stays out in both cases.
  screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}, {"stappen", true}}));
  screen.settle();
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9}));

  // Help opens the site's questions under the English path.
  std::vector<QUrl> opened;
  // Stands in for the system's link opening, so the tap records the address and starts no browser.
  // It is taken away before the ASSERT below, because an early return would otherwise leave a
  // function pointing at the dead local list.
  shell::setLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
  tap(settings->row(8));
  shell::setLinkOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("/en/#vragen"))) << opened[0].toString().toStdString();
}

TEST_P(ShellTest, ParentLockShowsOnlyItsScreen) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  // A parent code from an earlier run: every start begins locked.
  bool written = false;
  // The store answers later through the event loop, so the test waits for the callback before it
  // starts the app. Started sooner, the app could find no code and come up unlocked.
  screen.memory.write("oudermodus", Json{{"zout", "AAAAAAAAAAAAAAAAAAAAAA=="}, {"code", "00"}},
                      [&written] { written = true; });
  while (!written) QCoreApplication::processEvents();
  screen.start();
  Shell* shell = shellOf(screen);
  shell->select(4);
  auto* settings = shell->slot(4)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->findChild<QWidget*>(QStringLiteral("ouder-slot")));
  // With the lock on, the rows are not just hidden: row() gives null. The same is checked for the
  // tab and for the sheet, since they are separate SettingsSheet objects.
  EXPECT_FALSE(settings->row(4));
  shell->settings();
  screen.settle();
  auto* sheet = topRoute(screen)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("ouder-slot")));
  EXPECT_FALSE(sheet->row(1));
}

TEST_P(ShellTest, AppearanceTakesTheSettingsSheetsPlaceAndIsStored) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  shell->settings();
  screen.settle();
  auto* sheet = topRoute(screen)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(sheet);
  tap(sheet->row(4));
  screen.advance(500ms);
  RootNavigator* navigator = RootNavigator::find(screen.place());
  // One route proves the replacement: the settings sheet has gone and did not stay underneath. The
  // 500 ms before it let the change of sheets finish.
  ASSERT_EQ(navigator->routes().size(), 1u);
  QWidget* appearance = topRoute(screen)->findChild<QWidget*>(QStringLiteral("weergave"));
  ASSERT_TRUE(appearance);

  // Reads the choice from the file on disk, so a value kept only in memory does not pass. A
  // missing file, unreadable JSON and an absent key all give null. The contains() check is needed
  // because operator[] on a const object may not be used with a key that is not there.
  const auto stored = [&screen] {
    QFile file(screen.folder.dir.filePath(QStringLiteral("apparaat.json")));
    if (!file.open(QIODevice::ReadOnly)) return Json();
    const Json all = Json::parse(file.readAll().toStdString(), nullptr, false);
    return all.contains("weergave") ? all["weergave"] : Json();
  };
  auto* choice = appearance->findChild<QWidget*>(QStringLiteral("weergave-keuze"));
  ASSERT_TRUE(choice);
  const auto chip = [choice](int which) { return static_cast<Choice*>(choice)->chip(QVariant(which)); };
  tap(chip(static_cast<int>(ThemeChoice::Dark)));
  screen.advance(500ms);
  EXPECT_EQ(stored(), Json("donker"));
  tap(chip(static_cast<int>(ThemeChoice::Auto)));
  screen.advance(500ms);
  // Auto is stored by having no value at all. Since a missing file would read as null too, the
  // check for "donker" comes first and shows that the file is really being written.
  EXPECT_TRUE(stored().is_null());

  // In the settings tab the sheet opens over the page.
  topRoute(screen)->pop();
  screen.settle();
  shell->select(4);
  auto* embedded = shell->slot(4)->findChild<shell::SettingsSheet*>();
  // Here the settings are a page in the tab and not a route, so there is nothing to replace and
  // the appearance sheet becomes a route of its own.
  tap(embedded->row(4));
  screen.advance(500ms);
  ASSERT_TRUE(topRoute(screen));
  EXPECT_TRUE(topRoute(screen)->findChild<QWidget*>(QStringLiteral("weergave")));
}

// The cloud-folder sheet over the focus study, its switch tapped on and the
// answer waited for; none when the sheet did not open.
shell::CloudSyncSheet* turnCloudSwitchOn(ScreenHarness& screen) {
  screen.study(focusStudy());
  screen.start();
  shell::openCloudSheet(screen.place());
  screen.settle();
  auto* sheet = topRoute(screen)->findChild<shell::CloudSyncSheet*>();
  // ASSERT macros need a function that returns void, so a missing sheet is handed back as null and
  // the caller asserts on it.
  if (!sheet) return nullptr;
  tap(sheet->control());
  screen.advance(500ms);
  return sheet;
}

TEST_P(ShellTest, CloudFolderOffLeavesTheSwitchOff) {
  ScreenHarness screen({kDesktopSize});
  auto* sheet = turnCloudSwitchOn(screen);
  ASSERT_TRUE(sheet);
  auto* frame = sheet->findChild<SheetFrame*>();
  ASSERT_TRUE(frame);
  // The message may land on the sheet's frame or in the store, and the test accepts either,
  // looking at the frame first.
  EXPECT_EQ(frame->error().value_or(screen.store().error().value_or(QString())),
            errors::cloudOff(AppPaths::cloudContainer()));
  // The switch and the stored setting are separate values, so both are checked: a switch that
  // sprang back over a saved "on" would be wrong as well.
  EXPECT_FALSE(sheet->control()->on());
  EXPECT_FALSE(screen.store().settings().cloudSync());
}

TEST_P(ShellTest, CloudChoiceNamesTheOtherDeviceAndKeepsTheSharedCopy) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  // Two levels of "none": the outer one is empty until the dialog has answered, the inner one is
  // empty when the user cancelled. A plain optional could not tell a cancelled dialog from one
  // that never replied.
  std::optional<std::optional<bool>> answer;
  shell::showCloudChoice(screen.place(), QStringLiteral("iphone")).then([&answer](const std::optional<bool>& a) {
    answer = a;
    return Done{};
  });
  screen.settle();
  Route* dialog = topRoute(screen);
  ASSERT_TRUE(dialog);
  QStringList texts;
  for (auto* label : dialog->findChildren<KitLabel*>()) texts << label->text();
  // The caller passes the device kind "iphone"; the dialog has to show its proper name, which is
  // searched for across the label texts.
  EXPECT_TRUE(texts.join(' ').contains(QStringLiteral("iPhone")));
  tap(dialog->findChild<QWidget*>(QStringLiteral("icloud-door")));
  screen.advance(500ms);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, std::optional<bool>(true));

  // Cancelled: none.
  answer.reset();
  shell::showCloudChoice(screen.place(), std::nullopt).then([&answer](const std::optional<bool>& a) {
    answer = a;
    return Done{};
  });
  screen.settle();
  // An option is picked first and then the dialog is cancelled, so the test shows that a selection
  // alone is not reported as an answer.
  tap(topRoute(screen)->findChild<QWidget*>(QStringLiteral("icloud-houd-hier")));
  tap(topRoute(screen)->findChild<QWidget*>(QStringLiteral("icloud-annuleer")));
  screen.advance(500ms);
  ASSERT_TRUE(answer);
  // Tests that the inner optional is empty. An answer of false would still hold a value and fail
  // here.
  EXPECT_FALSE(*answer);
}

TEST_P(ShellTest, CourseInViewFollowsThePagesAndTheLinkLineStaysEmpty) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  EXPECT_EQ(CourseInView::current(), std::nullopt);
  setCoursePageMaker([](const QString&, QWidget* parent) { return new QWidget(parent); });
  openCourse(shell, QStringLiteral("c1"));
  // Both pages are now on the stack with c2 on top. Closing the top one brings c1 back into view,
  // and selecting the current tab then pops the rest, which leaves no course.
  openCourse(shell, QStringLiteral("c2"));
  screen.settle();
  EXPECT_EQ(CourseInView::current(), QStringLiteral("c2"));
  closePage(shell->pages()->currentWidget());
  screen.settle();
  EXPECT_EQ(CourseInView::current(), QStringLiteral("c1"));
  shell->select(0);
  screen.settle();
  EXPECT_EQ(CourseInView::current(), std::nullopt);

  auto* line = new DataLinkLine(screen.place());
  EXPECT_FALSE(line->remind());
  // With nothing to remind of, the line asks for no room, so a layout that holds it does not
  // shift.
  EXPECT_EQ(line->sizeHint(), QSize(0, 0));
  delete line;
}

TEST_P(ShellTest, SetUpStepsOpenOnceAndTheTagQuestionAnswers) {
  std::vector<bool> pushed;
  shell::setOfferLinks({[&pushed](QWidget*, bool notificationsOnly) {
                          pushed.push_back(notificationsOnly);
                          return done();
                        },
                        {}});
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}}));
  screen.settle();
  // false means the full set of steps, not the notifications step alone. The later state, still
  // without "stappen", would ask for the steps again if the offer were not limited to once.
  EXPECT_EQ(pushed, std::vector<bool>{false});
  screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}, {"apps", 3}}));
  screen.settle();
  EXPECT_EQ(pushed, std::vector<bool>{false});
  // Cleared before the second half, so the dialog below runs without the hook that writes to the
  // local list.
  shell::setOfferLinks({});

  std::optional<bool> answer;
  shell::showTagSwitchDialog(screen.place()).then([&answer](const bool& a) {
    answer = a;
    return Done{};
  });
  screen.settle();
  tap(topRoute(screen)->findChild<QWidget*>(QStringLiteral("overstap-nee")));
  screen.advance(500ms);
  EXPECT_EQ(answer, std::optional<bool>(false));
}

TEST_P(ShellTest, TheMenuBarHearsTheTabsAndRunsItsCommandsThroughTheShell) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  std::vector<Json> sent;
  bool typing = false;
  // The first function tells the menu whether the user is typing in a field, the second receives
  // each map that would go to the system's menu bar. Both refer to locals declared earlier, which
  // therefore outlive the menu.
  MenuBarMenu menu([&typing] { return typing; }, [&sent](const Json& map) { sent.push_back(map); });
  menu.attach();
  // attach() sends the current state at once, so the bar is right before anything changes.
  ASSERT_EQ(sent.size(), 1u);
  // The focus form has no search and no new task: the bar disables both.
  EXPECT_EQ(sent.back(), (Json{{"tabbladen", {"Overzicht"}}, {"gekozen", 0}, {"schil", true}, {"tekst", false},
                               {"kanZoek", false}, {"kanTaak", false}}));
  shell->select(2);
  EXPECT_EQ(sent.back()["gekozen"], -1);
  const std::size_t before = sent.size();
  // push() compares the new map with the last one sent. Only after typing flips, which changes
  // "tekst", does the same call send again.
  menu.push();
  EXPECT_EQ(sent.size(), before) << "an unchanged map is not sent again";
  typing = true;
  menu.push();
  EXPECT_EQ(sent.back()["tekst"], true);

  // Neither call may move the tab: index 1 is past the single listed tab, and "0" is text where a
  // number is expected. The "menu" command is treated the same way below, where the number 4 opens
  // nothing.
  menu.handle("tab", Json(1));
  menu.handle("tab", Json("0"));
  EXPECT_EQ(shell->tab(), 2);
  menu.handle("tab", Json(0));
  EXPECT_EQ(shell->tab(), 0);
  menu.handle("menu", Json(4));
  screen.settle();
  EXPECT_FALSE(topRoute(screen));
  menu.handle("menu", Json("instellingen"));
  screen.settle();
  ASSERT_TRUE(topRoute(screen));
  EXPECT_TRUE(topRoute(screen)->findChild<shell::SettingsSheet*>());
  // Behind the sheet the shell is not in front (the next build says so):
  // the bar's commands go nowhere.
  shell->select(2);
  EXPECT_EQ(sent.back()["schil"], false);
  menu.handle("tab", Json(0));
  EXPECT_EQ(shell->tab(), 2);

  EXPECT_EQ(MenuBarMenu::mapOf(nullptr, false),
            (Json{{"tabbladen", Json::array()}, {"gekozen", -1}, {"schil", false}, {"tekst", false},
                  {"kanZoek", false}, {"kanTaak", false}}));
  // A plain MenuShell that is in front allows both search and a new task, unlike the focus form
  // above, which turns them off itself.
  MenuShell study;
  study.schil = true;
  EXPECT_EQ(MenuBarMenu::mapOf(&study, false)["kanZoek"], true);
  EXPECT_EQ(MenuBarMenu::mapOf(&study, false)["kanTaak"], true);
  menu.detach();
}

TEST_P(ShellTest, TabStopsAtTheEdgesOfThePageOnTop) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  std::vector<QPushButton*> buttons;
  // The page keeps pointers to its two buttons in the order they were made, which is also their
  // tab order.
  setCoursePageMaker([&buttons](const QString&, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    for (const char* name : {"eerste", "tweede"}) {
      auto* button = new QPushButton(QString::fromLatin1(name), page);
      button->setFocusPolicy(Qt::StrongFocus);
      column->addWidget(button);
      buttons.push_back(button);
    }
    return page;
  });
  openCourse(shell, QStringLiteral("c1"));
  screen.settle();
  ASSERT_EQ(buttons.size(), 2u);
  buttons[0]->setFocus();
  QTest::keyClick(buttons[0], Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
  QTest::keyClick(buttons[1], Qt::Key_Tab);
  // Tab neither wraps round to the first button nor moves out to the sidebar. Shift+Tab is held at
  // the first button in the same way.
  EXPECT_EQ(QApplication::focusWidget(), buttons[1]) << "the last field keeps the focus";
  QTest::keyClick(buttons[1], Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
  QTest::keyClick(buttons[0], Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), buttons[0]) << "the first field keeps the focus";
}

TEST_P(ShellTest, AnUnexpectedFailureAtTheCloudSwitchLeavesItOffAndSaysSo) {
  // Fails with a std::logic_error on purpose: it is not one of the store's own errors, so the
  // sheet has no special text for it and must fall back to the general message.
  shell::setCloudStateAsk([](StoreSettings&) {
    Future<std::optional<CloudState>> state;
    state.fail(std::make_exception_ptr(std::logic_error("not a store error")));
    return state;
  });
  ScreenHarness screen({kDesktopSize});
  auto* sheet = turnCloudSwitchOn(screen);
  ASSERT_TRUE(sheet);
  auto* frame = sheet->findChild<SheetFrame*>();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->error(), std::optional<QString>(QStringLiteral("Er ging iets mis.")));
  EXPECT_FALSE(sheet->control()->on());
  // The busy state has to end on failure too, or the switch could not be tried a second time.
  EXPECT_FALSE(sheet->busy());
  EXPECT_FALSE(screen.store().settings().cloudSync());
}

// Answers the lock core's question for the notification permission.
struct PermissionLine {
  std::string status = "open";
  int asked = 0;
  PermissionLine() {
    // Replies to the other methods with an empty value, so a caller on this channel is not left
    // waiting, and counts just the permission question.
    Messenger::current().setHandler(channels::kLock, [this](const std::string& method, const Json&, Responder respond) {
      if (method == "meldingen") ++asked;
      respond(MethodResult(method == "meldingen" ? Json(status) : Json()));
    });
  }
  // The handler holds a pointer to this object, so it must be removed before the object goes.
  ~PermissionLine() { Messenger::current().setHandler(channels::kLock, nullptr); }
};

TEST_P(ShellTest, TheNotificationsStepOpensOnceWhileThePermissionIsOpen) {
  // In the table, pushed holds what the steps page was asked for: true is the notifications step
  // alone, and an empty list means it never opened. done is true in each row, even when the page
  // fails, so a failure is shown once and not repeated.
  const struct {
    std::string status;
    bool fails;
    std::vector<bool> pushed;
    bool done;
    bool error;
  } cases[] = {
      {"open", false, {true}, true, false},
      {"ja", false, {}, true, false},
      {"open", true, {true}, true, true},
  };
  for (const auto& c : cases) {
    std::vector<bool> pushed;
    shell::setOfferLinks({[&pushed, &c](QWidget*, bool notificationsOnly) {
                            pushed.push_back(notificationsOnly);
                            Future<Done> closed;
                            if (c.fails) closed.fail(std::make_exception_ptr(std::runtime_error("steps page")));
                            else closed.complete(Done{});
                            return closed;
                          },
                          {}});
    ScreenHarness screen({kDesktopSize});
    screen.study(focusStudy());
    screen.start();
    // "stappen" marks the set-up steps as done, so the full set is not offered and the
    // notifications step is the one thing left to open.
    screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}, {"stappen", true}}));
    screen.settle();
    // Under the test marker the lock core answers nothing, which ends the
    // offer for the run; the permission is asked with the marker lifted.
    shell::NotificationsOnce::asking = false;
    shell::NotificationsOnce::done = false;
    // Installed after the startup has settled, so that asked counts the questions of the two
    // checks below and no earlier ones.
    PermissionLine line;
    line.status = c.status;
    const auto check = [&screen] {
      {
        // The inner block ends before settle(), so the test marker is lifted for the call to
        // check() and is back for the rest.
        testing::ScopedEnv env;
        env.unset("VAMSU_TEST");
        shell::NotificationsOnce::check(shellOf(screen), [] { return true; });
      }
      screen.settle();
    };
    check();
    EXPECT_EQ(pushed, c.pushed) << c.status;
    EXPECT_EQ(shell::NotificationsOnce::done, c.done) << c.status;
    EXPECT_FALSE(shell::NotificationsOnce::asking) << c.status;
    SnackBar* bar = screen.root().snackBars().current();
    EXPECT_EQ(bar && bar->text() == QStringLiteral("Er ging iets mis."), c.error) << c.status;
    // A second check in the same run must stop at the done flag: no new question to the lock core
    // and no new page.
    check();
    EXPECT_EQ(line.asked, 1) << "once a run: " << c.status;
    EXPECT_EQ(pushed, c.pushed) << c.status;
    // The flag is static, so it is cleared for the next row of the table.
    shell::NotificationsOnce::done = false;
  }
}

TEST_P(ShellTest, AnUnexpectedFailureOfTheTagSwitchAnswerKeepsTheOfferAndSaysSo) {
  // Replaces the step that records the answer with one that fails, so the path after a tap on
  // "yes" can be tested without breaking the store.
  shell::TagSwitchOnce::record = [](TagSwitch&, bool) {
    Future<Done> recorded;
    recorded.fail(std::make_exception_ptr(std::runtime_error("not a store error")));
    return recorded;
  };
  ScreenHarness screen({kDesktopSize});
  // Written before the start, because the offer also depends on what the app reads from its memory
  // then.
  screen.memory.write("zonderGeprobeerd", Json(true));
  screen.study(focusStudy());
  screen.start();
  screen.store().lockBridge().setZuvezi(
      ZuveziState::fromMap(Json{{"nfc", true}, {"stappen", true}, {"apparaat", true}, {"zonderTikpunt", true}}));
  screen.settle();
  ASSERT_TRUE(screen.store().tagSwitch().tagSwitchOffer());
  Route* dialog = topRoute(screen);
  ASSERT_TRUE(dialog);
  tap(dialog->findChild<QWidget*>(QStringLiteral("overstap-ja")));
  screen.advance(500ms);
  // After the failure the question is no longer open but the offer still stands, so it can be made
  // again; the user sees the general message.
  EXPECT_FALSE(shell::TagSwitchOnce::asking);
  EXPECT_TRUE(screen.store().tagSwitch().tagSwitchOffer());
  SnackBar* bar = screen.root().snackBars().current();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), QStringLiteral("Er ging iets mis."));
}

// A lock session running on `course` for a minute.
void runOn(AppStore& store, const char* course) {
  // The lock state counts in milliseconds while the clock gives microseconds, hence the division.
  // With now at 1'000'000 the session starts at 940'000, one minute back. The course id also
  // serves as its name.
  const std::int64_t now = store.clock().nowMicros() / 1000;
  store.lockBridge().setZuvezi(ZuveziState::fromMap(
      Json{{"nfc", true}, {"actief", true}, {"start", now - 60'000}, {"vakId", course}, {"vak", course}}));
}

TEST_P(ShellTest, TheSideTreeNeedsRoomAndCrossFadesToAnotherCourse) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  runOn(screen.store(), "c1");
  screen.settle();
  auto* holder = screen.mount(new QWidget(screen.place()));
  // A separate sidebar is mounted in a holder of its own, so the test can set its height directly
  // without the shell laying it out again.
  auto* column = new shell::MacSidebar(0, [](int) {}, holder);
  column->setGeometry(0, 0, 300, 180);
  column->show();
  screen.settle();
  shell::SideTree* side = column->sideTree();
  EXPECT_EQ(side->tree(), nullptr) << "a column 180 high leaves the tree a side below 96";

  column->setGeometry(0, 0, 300, 800);
  screen.settle();
  ASSERT_TRUE(side->tree());
  EXPECT_EQ(side->tree()->objectName(), QStringLiteral("zijbalk-boom-c1"));
  EXPECT_EQ(side->tree()->config().size, 200);
  // A QPointer turns null when its widget is deleted, which is how the test later sees that the
  // old tree is truly gone and not merely transparent.
  QPointer<QWidget> first = side->tree();

  runOn(screen.store(), "c2");
  screen.settle();
  ASSERT_TRUE(side->tree());
  EXPECT_EQ(side->tree()->objectName(), QStringLiteral("zijbalk-boom-c2"));
  ASSERT_TRUE(first);
  // At the change both trees exist: the old one is still alive and the new one starts at 0. After
  // 210 ms the fade must be under way, and after 510 ms in total it must be complete.
  EXPECT_EQ(side->tree()->opacity(), 0.0);
  screen.advance(210ms);
  EXPECT_GT(side->tree()->opacity(), 0.0);
  EXPECT_LT(side->tree()->opacity(), 1.0);
  screen.advance(300ms);
  // Widgets released with deleteLater() wait for an event loop to take them. The test has none
  // running at that level, so it hands out the pending deletions itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first) << "the old tree has faded out";
  EXPECT_EQ(side->tree()->opacity(), 1.0);

  screen.store().settings().setTrees(false);
  screen.settle();
  EXPECT_EQ(side->tree(), nullptr);
}

TEST(ShellTabs, StartChoices) {
  Task read;
  read.id = QStringLiteral("t1");
  read.title = QStringLiteral("Hoofdstuk 3 lezen");
  Task write;
  write.id = QStringLiteral("t2");
  write.title = QStringLiteral("Hoofdstuk 4 samenvatten");
  // The text is matched against the start of the title, and the first match in the list wins:
  // "Hoofdstuk" fits both tasks and gives t1, while "lezen" stands at the end of a title and finds
  // nothing.
  EXPECT_EQ(shell::startTaskOf({read, write}, QStringLiteral("Hoofdstuk 4"))->id, QStringLiteral("t2"));
  EXPECT_EQ(shell::startTaskOf({read, write}, QStringLiteral("Hoofdstuk"))->id, QStringLiteral("t1"));
  EXPECT_EQ(shell::startTaskOf({read, write}, QStringLiteral("lezen")), std::nullopt);

  Course a, b, c;
  a.id = QStringLiteral("a");
  b.id = QStringLiteral("b");
  c.id = QStringLiteral("c");
  b.weeklyGoal = 0;
  c.weeklyGoal = 2.5;
  // A goal of 0 counts as no goal, so b is passed over for c with 2.5. When no course has a goal
  // the first in the list is taken, and an empty list gives none.
  EXPECT_EQ(shell::goalCourseOf({a, b, c})->id, QStringLiteral("c"));
  EXPECT_EQ(shell::goalCourseOf({a, b})->id, QStringLiteral("a"));
  EXPECT_EQ(shell::goalCourseOf({}), std::nullopt);
  EXPECT_TRUE(shell::isTouchSheetScene(QStringLiteral("tikken-tijd")));
  EXPECT_FALSE(shell::isTouchSheetScene(QStringLiteral("doel")));
}

TEST_P(ShellTest, StartSheetsOfOtherScreensOpenThroughTheirOpenersOnly) {
  std::vector<std::pair<StartScene, QString>> opened;
  for (StartScene scene : {StartScene::Bypass, StartScene::MacList, StartScene::ParentMode, StartScene::TouchSheet,
                           StartScene::Routine}) {
    // Each opener records its scene and name, so a scene sent to the wrong opener is noticed. They
    // hold a reference to the local list and are therefore all cleared at the end of the test.
    setStartSceneOpener(scene, [&opened, scene](QWidget*, const QString& name) {
      opened.emplace_back(scene, name);
      return true;
    });
  }
  const struct {
    const char* name;
    int ms;
    StartScene scene;
  } cases[] = {{"omzeild", 1200, StartScene::Bypass},
               {"mac-sites", 1200, StartScene::MacList},
               {"oudercode", 1200, StartScene::ParentMode},
               {"tikken-tijd", 1500, StartScene::TouchSheet},
               {"routine-avond", 1500, StartScene::Routine}};
  for (const auto& c : cases) {
    opened.clear();
    // Declared before the harness, so it is destroyed after it and the switch stays set for the
    // app's whole life.
    testing::ScopedEnv env;
    env.set("VAMSU_BLAD", c.name);
    ScreenHarness screen({kDesktopSize});
    screen.study(focusStudy());
    screen.start();
    // Checks both sides of the delay: for 1200 ms nothing may have opened at 1100, and exactly one
    // sheet must have at 1300.
    screen.advance(std::chrono::milliseconds(c.ms - 100));
    EXPECT_TRUE(opened.empty()) << c.name;
    screen.advance(200ms);
    ASSERT_EQ(opened.size(), 1u) << c.name;
    EXPECT_EQ(opened[0].first, c.scene) << c.name;
    EXPECT_EQ(opened[0].second, QString::fromLatin1(c.name));
  }
  for (StartScene scene : {StartScene::Bypass, StartScene::MacList, StartScene::ParentMode, StartScene::TouchSheet,
                           StartScene::Routine}) {
    setStartSceneOpener(scene, {});
  }
  // With no opener set the call reports false, and the null widget is never passed to anyone.
  EXPECT_FALSE(openStartScene(StartScene::Bypass, nullptr, QStringLiteral("omzeild")));
}

TEST_P(ShellTest, StartSwitchesOpenTheTaskAndGoalSheets) {
  Json study = focusStudy();
  // The goal goes to the second course on purpose: choosing simply the first course in the list
  // would then open the wrong sheet.
  study["courses"][1]["weekly_goal"] = 3;
  study["tasks"] = {Json{{"id", "t1"}, {"title", "Hoofdstuk 4 samenvatten"}, {"course_id", "c1"},
                         {"created_at", "2026-12-01T08:00:00.000Z"}}};
  {
    testing::ScopedEnv env;
    env.set("VAMSU_TAAK", "nieuw");
    ScreenHarness screen({kDesktopSize});
    screen.study(study);
    screen.start();
    screen.settle();
    ASSERT_TRUE(topRoute(screen));
    auto* sheet = topRoute(screen)->findChild<TaskSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->editing());
  }
  {
    testing::ScopedEnv env;
    // The start of a title opens the existing task in its view, where "nieuw" above opened an
    // empty sheet that is not editing anything.
    env.set("VAMSU_TAAK", "Hoofdstuk 4");
    ScreenHarness screen({kDesktopSize});
    screen.study(study);
    screen.start();
    screen.settle();
    ASSERT_TRUE(topRoute(screen));
    EXPECT_TRUE(topRoute(screen)->findChild<TaskView*>());
  }
  for (const bool wheel : {false, true}) {
    testing::ScopedEnv env;
    env.set("VAMSU_BLAD", wheel ? "doel-wiel" : "doel");
    ScreenHarness screen({kDesktopSize});
    screen.study(study);
    screen.start();
    // The sheet has to appear between 1400 and 1600 ms after the start.
    screen.advance(1400ms);
    EXPECT_FALSE(topRoute(screen));
    screen.advance(200ms);
    ASSERT_TRUE(topRoute(screen));
    auto* sheet = topRoute(screen)->findChild<ActivitySheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->editing());
    ASSERT_TRUE(sheet->goalField());
    EXPECT_EQ(sheet->goalField()->goal(), std::optional<double>(3)) << "the first course with a goal";
    EXPECT_EQ(bool(sheet->goalField()->wheel()), wheel);
  }
}

// Gives the two runs readable names, so a failing case shows which lock setting it ran with.
INSTANTIATE_TEST_SUITE_P(MacLock, ShellTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "macLock" : "testMarker"; });

TEST(FocusDarkSignals, DarkPageAndTouchedIn) {
  ScreenHarness screen({kPhoneSize});
  screen.study(focusStudy());
  screen.start();
  AppStore& store = screen.store();
  EXPECT_FALSE(FocusDark::shows(store.focus(), store.lockBridge(), false));
  EXPECT_FALSE(FocusDark::tappedIn(store.focus(), store.lockBridge()));
  const std::int64_t now = store.clock().nowMicros() / 1000;
  // The same two questions as above, now with a session that began a minute ago: both answers turn
  // to true, except where the last argument of shows() is true, which keeps the dark page away.
  store.lockBridge().setZuvezi(ZuveziState::fromMap(
      Json{{"nfc", true}, {"actief", true}, {"start", now - 60'000}, {"vakId", "c1"}, {"vak", "Lezen"}}));
  screen.settle();
  EXPECT_TRUE(FocusDark::shows(store.focus(), store.lockBridge(), false));
  EXPECT_FALSE(FocusDark::shows(store.focus(), store.lockBridge(), true));
  EXPECT_TRUE(FocusDark::tappedIn(store.focus(), store.lockBridge()));
}

TEST(FocusDarkSignals, TabBarHeight) {
  EXPECT_EQ(FocusDark::tabBar(0), 86);
  // The argument is not simply added to the height: 50 more makes the bar just 16 taller than the
  // 86 it has at 0.
  EXPECT_EQ(FocusDark::tabBar(50), 102);
}

TEST(ShellTabs, KeysAndSwipes) {
  const auto side = shell::sideTabs(true);
  const auto phone = shell::phoneTabs(true);
  using Kind = shell::KeyAsk::Kind;
  // Starts from a press that works and changes one part at a time. Search and NewTask are returned
  // even for the focus form's tabs: keyAsk() says what was asked for, and acting on it is left to
  // the caller.
  const struct {
    shell::KeyPress press;
    bool front;
    Kind kind;
  } keys[] = {
      {{Qt::Key_1, false, true}, true, Kind::Tab},
      {{Qt::Key_1, true, true}, true, Kind::None},
      {{Qt::Key_1, false, true}, false, Kind::None},
      {{Qt::Key_2, false, true}, true, Kind::None},
      {{Qt::Key_1, false, true, true}, true, Kind::None},
      {{Qt::Key_F, false, true, false, true}, true, Kind::None},
      {{Qt::Key_F, false, true}, true, Kind::Search},
      {{Qt::Key_N, false, true}, true, Kind::NewTask},
      {{Qt::Key_1, false, false}, true, Kind::None},
  };
  for (const auto& k : keys) EXPECT_EQ(shell::keyAsk(k.press, k.front, side).kind, k.kind) << k.press.key;

  // The first number is the swipe speed, with its sign as direction: 300 just counts and 299 does
  // not. To the right means the previous tab in the list, so 4 gives 2, and to the left the next,
  // so 0 gives 2. Past either end, or when the second argument is true, there is no target.
  EXPECT_EQ(shell::swipeTarget(299, false, phone, 4), std::nullopt);
  EXPECT_EQ(shell::swipeTarget(300, false, phone, 4), std::optional<int>(2));
  EXPECT_EQ(shell::swipeTarget(-900, false, phone, 4), std::nullopt);
  EXPECT_EQ(shell::swipeTarget(900, true, phone, 4), std::nullopt);
  EXPECT_EQ(shell::swipeTarget(-900, false, phone, 0), std::optional<int>(2));
  EXPECT_EQ(shell::swipeTarget(900, false, phone, 0), std::nullopt);
}

TEST(CapsuleBlur, SpreadsAnEdgeAndKeepsFlatColour) {
  QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  // White on the left and black from x = 80, so the one edge lies in the middle with 80 pixels of
  // flat colour on each side.
  for (int y = 0; y < 40; ++y) {
    for (int x = 80; x < 160; ++x) image.setPixelColor(x, y, Qt::black);
  }
  const QImage blurred = Capsule::blur(image, Capsule::kSigma);
  EXPECT_EQ(blurred.size(), image.size());
  // Far from the edge the colours stay; at the edge they mix.
  EXPECT_GT(qGray(blurred.pixel(2, 20)), 240);
  EXPECT_LT(qGray(blurred.pixel(157, 20)), 15);
  // The limits are wide on purpose: the pixel at the edge must be a real mix, but its exact grey
  // depends on how the blur rounds.
  const int mid = qGray(blurred.pixel(80, 20));
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 200);
}

}  // namespace
}  // namespace vamsu::app
