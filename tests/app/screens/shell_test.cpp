#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/core/AppDevice.h"
#include "app/data/AppError.h"
#include "app/data/device/MenuShell.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/support/DataLinkLine.h"
#include "platform/paths/AppPaths.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/lock/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focus/Capsule.h"
#include "app/ui/focus/FocusDark.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/nav/PageStack.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/root/RootNavigator.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/CloudSync.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/screens/shell/ShellBars.h"
#include "app/ui/screens/shell/ShellTabs.h"
#include "app/ui/fields/FormParts.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using shell::Shell;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;

Json focusStudy() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
              {"courses", {Json{{"id", "c1"}, {"name", "Lezen"}, {"sort", 1}, {"color", 2}},
                           Json{{"id", "c2"}, {"name", "Piano"}, {"sort", 2}, {"color", 4}}}}};
}

void tap(QWidget* widget) {
  ASSERT_TRUE(widget);
  QWidget* press = qobject_cast<Pressable*>(widget);
  if (!press) press = widget->findChild<Pressable*>();
  if (!press) press = widget;
  QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
}

Shell* shellOf(ScreenHarness& screen) { return screen.place()->findChild<Shell*>(); }

Route* topRoute(ScreenHarness& screen) {
  RootNavigator* navigator = RootNavigator::find(screen.place());
  return navigator ? navigator->top() : nullptr;
}

// A tall scrolling page for a focus place, so tabs have scroll positions.
QWidget* tallPage(QWidget* parent) {
  auto* area = new QScrollArea(parent);
  auto* content = new QWidget;
  content->setMinimumHeight(3000);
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
    setShellPlaceMaker(ShellPlace::Overview, tallPage);
    setShellPlaceMaker(ShellPlace::FocusPage, tallPage);
  }
  void TearDown() override {
    setMacLockInUse(false);
    installScreenMakers(true);
    shell::setSettingsLinks({});
    FocusDark::setHush(0);
    qunsetenv("VAMSU_TAB");
    qunsetenv("VAMSU_MACINDELING");
  }
  void resize(ScreenHarness& screen, int width) {
    screen.root().resize(width, 800);
    screen.settle();
  }
  // Starts the app; the root sets the lock flag from the test marker at
  // start, so the test's value goes in after and the frame is chosen again.
  void start(ScreenHarness& screen) {
    screen.study(focusStudy());
    screen.start();
    setMacLockInUse(GetParam());
    const int width = screen.root().width();
    resize(screen, width + 1);
    resize(screen, width);
  }
};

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
    resize(screen, 1099);
    EXPECT_TRUE(qobject_cast<shell::Rail*>(shell->bar()));
    resize(screen, 1100);
    EXPECT_TRUE(qobject_cast<shell::Sidebar*>(shell->bar()));
    resize(screen, 1200);
  }

  // Every tab's scroll position and a pushed page survive 1200 → 700 → 1200.
  const auto scrollOf = [shell](int id) { return shell->slot(id)->findChild<QScrollArea*>()->verticalScrollBar(); };
  shell->select(2);
  scrollOf(2)->setValue(400);
  shell->select(0);
  scrollOf(0)->setValue(250);
  setCoursePageMaker([](const QString&, QWidget* parent) { return new QWidget(parent); });
  openCourse(shell, QStringLiteral("c1"));
  screen.settle();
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
  screen.settle();
  EXPECT_FALSE(pages->canPop());
  EXPECT_EQ(scrollOf(0)->value(), 250);
  shell->select(0);
  screen.advance(300ms);
  EXPECT_EQ(scrollOf(0)->value(), 0);
}

TEST_P(ShellTest, TabletBarFromTheLayoutSwitch) {
  qputenv("VAMSU_MACINDELING", "balk");
  ScreenHarness screen({QSize(780, 800)});
  start(screen);
  Shell* shell = shellOf(screen);
  // The tablet form shows with the computer's lock; without it, the side form.
  EXPECT_EQ(shell->frame(), GetParam() ? Shell::Frame::PadBar : Shell::Frame::Side);
  resize(screen, 779);
  EXPECT_EQ(shell->frame(), Shell::Frame::PhoneBar);
}

TEST_P(ShellTest, StartTabZeroShowsTabOneForOneFrame) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  qputenv("VAMSU_TAB", "0");
  auto* shell = new Shell(screen.place());
  EXPECT_EQ(shell->tab(), 1);
  screen.settle();
  EXPECT_EQ(shell->tab(), 0);
  delete shell;
  for (const auto& [value, tab] : std::vector<std::pair<std::optional<int>, int>>{
           {std::nullopt, 0}, {0, 1}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {7, 0}}) {
    EXPECT_EQ(shell::startTabOf(value), tab);
  }
}

// Sends a key press to the focused widget as the keyboard does; whether it
// arrived there (not taken by the shell).
bool reaches(QWidget* focused, int key, Qt::KeyboardModifiers mods) {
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
  QWidget* focused = shell->slot(0)->findChild<QScrollArea*>();
  focused->setFocus();
  shell->select(4);

  EXPECT_TRUE(reaches(focused, Qt::Key_2, Qt::ControlModifier));
  EXPECT_TRUE(reaches(focused, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_TRUE(reaches(focused, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier));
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
  EXPECT_EQ(MenuBarSync::shell()->gekozen, -1);
  MenuBarSync::tab(0);
  EXPECT_EQ(shell->tab(), 0);

  // With a sheet open nothing is handled, and the menu says the shell is behind.
  shell->settings();
  screen.settle();
  ASSERT_TRUE(topRoute(screen));
  shell->select(2);
  EXPECT_TRUE(reaches(topRoute(screen)->content(), Qt::Key_1, Qt::ControlModifier));
  EXPECT_EQ(shell->tab(), 2);
  EXPECT_FALSE(MenuBarSync::shell()->schil);
  MenuBarSync::tab(0);
  EXPECT_EQ(shell->tab(), 2);
  topRoute(screen)->pop();
  screen.settle();
  EXPECT_TRUE(MenuBarSync::shell()->schil);

  screen.setLanguage(QStringLiteral("de"));
  shellOf(screen);
  EXPECT_EQ(MenuBarSync::shell()->tabbladen, std::vector<QString>{QString::fromUtf8("Übersicht")});
}

// A horizontal drag over the pages from `from` by `by`, over `ms`.
void swipe(QWidget* on, QPoint from, int by, int ms) {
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
  QWidget* page = shell->slot(4)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(page);
  swipe(page, {100, 300}, -200, 100);  // left: no tab after the settings
  EXPECT_EQ(shell->tab(), 4);
  swipe(page, {100, 300}, 200, 2000);  // 100 px/s: too slow
  EXPECT_EQ(shell->tab(), 4);
  swipe(page, {100, 300}, 200, 100);
  EXPECT_EQ(shell->tab(), 2);

  setCoursePageMaker([](const QString&, QWidget* parent) { return new QWidget(parent); });
  openCourse(shell, QStringLiteral("c1"));
  screen.settle();
  swipe(shell->pages()->currentWidget(), {100, 300}, 200, 100);
  EXPECT_EQ(shell->tab(), 2);
  EXPECT_TRUE(shell->pages()->canPop());
}

TEST_P(ShellTest, TreesOffDoNoShapeWork) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  screen.store().setTrees(false);
  screen.settle();
  auto* shell = new Shell(screen.place());
  screen.settle();
  EXPECT_EQ(shell->shapeAsks(), 0);
  screen.store().setTrees(true);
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
  const int wakes = FocusDark::wakes();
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
      if (settings->row(n) && settings->row(n)->isVisibleTo(settings)) rows.push_back(n);
    }
    return rows;
  };
  EXPECT_EQ(shown(), (std::vector<int>{4, 5, 7, 8, 9}));
  screen.store().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}, {"stappen", true}}));
  screen.settle();
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9}));

  // Help opens the site's questions under the English path.
  std::vector<QUrl> opened;
  shell::setLinkOpener([&opened](const QUrl& url) { opened.push_back(url); });
  tap(settings->row(8));
  shell::setLinkOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("/en/#vragen"))) << opened[0].toString().toStdString();
}

TEST_P(ShellTest, ParentLockShowsOnlyItsScreen) {
  shell::SettingsLinks links;
  links.parentCodeSet = [] { return true; };
  links.parentUnlocked = [] { return false; };
  links.parentLocked = [](QWidget* parent) {
    auto* lock = new QWidget(parent);
    lock->setObjectName(QStringLiteral("ouderslot"));
    return lock;
  };
  shell::setSettingsLinks(links);
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  Shell* shell = shellOf(screen);
  shell->select(4);
  auto* settings = shell->slot(4)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->findChild<QWidget*>(QStringLiteral("ouderslot")));
  EXPECT_FALSE(settings->row(4));
  shell->settings();
  screen.settle();
  auto* sheet = topRoute(screen)->findChild<shell::SettingsSheet*>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("ouderslot")));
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
  ASSERT_EQ(navigator->routes().size(), 1u);
  QWidget* appearance = topRoute(screen)->findChild<QWidget*>(QStringLiteral("weergave"));
  ASSERT_TRUE(appearance);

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
  EXPECT_TRUE(stored().is_null());

  // In the settings tab the sheet opens over the page.
  topRoute(screen)->pop();
  screen.settle();
  shell->select(4);
  auto* embedded = shell->slot(4)->findChild<shell::SettingsSheet*>();
  tap(embedded->row(4));
  screen.advance(500ms);
  ASSERT_TRUE(topRoute(screen));
  EXPECT_TRUE(topRoute(screen)->findChild<QWidget*>(QStringLiteral("weergave")));
}

TEST_P(ShellTest, CloudFolderOffLeavesTheSwitchOff) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
  shell::openCloudSheet(screen.place());
  screen.settle();
  auto* sheet = topRoute(screen)->findChild<shell::CloudSyncSheet*>();
  ASSERT_TRUE(sheet);
  tap(sheet->control());
  screen.advance(500ms);
  auto* frame = sheet->findChild<SheetFrame*>();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->error().value_or(screen.store().error().value_or(QString())),
            errors::cloudOff(AppPaths::cloudContainer()));
  EXPECT_FALSE(sheet->control()->on());
  EXPECT_FALSE(screen.store().cloudSync());
}

TEST_P(ShellTest, CloudChoiceNamesTheOtherDeviceAndKeepsTheSharedCopy) {
  ScreenHarness screen({kDesktopSize});
  screen.study(focusStudy());
  screen.start();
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
  tap(topRoute(screen)->findChild<QWidget*>(QStringLiteral("icloud-houd-hier")));
  tap(topRoute(screen)->findChild<QWidget*>(QStringLiteral("icloud-annuleer")));
  screen.advance(500ms);
  ASSERT_TRUE(answer);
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
  screen.store().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}}));
  screen.settle();
  EXPECT_EQ(pushed, std::vector<bool>{false});
  screen.store().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true}, {"apps", 3}}));
  screen.settle();
  EXPECT_EQ(pushed, std::vector<bool>{false});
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

INSTANTIATE_TEST_SUITE_P(MacLock, ShellTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "macLock" : "testMarker"; });

TEST(FocusDarkSignals, DarkPageAndTouchedIn) {
  ScreenHarness screen({kPhoneSize});
  screen.study(focusStudy());
  screen.start();
  AppStore& store = screen.store();
  EXPECT_FALSE(FocusDark::shows(store, false));
  EXPECT_FALSE(FocusDark::tappedIn(store));
  const std::int64_t now = store.clock().nowMicros() / 1000;
  store.setZuvezi(ZuveziState::fromMap(
      Json{{"nfc", true}, {"actief", true}, {"start", now - 60'000}, {"vakId", "c1"}, {"vak", "Lezen"}}));
  screen.settle();
  EXPECT_TRUE(FocusDark::shows(store, false));
  EXPECT_FALSE(FocusDark::shows(store, true));
  EXPECT_TRUE(FocusDark::tappedIn(store));
}

TEST(FocusDarkSignals, TabBarHeight) {
  EXPECT_EQ(FocusDark::tabBar(0), 86);
  EXPECT_EQ(FocusDark::tabBar(50), 102);
}

TEST(ShellTabs, KeysAndSwipes) {
  const auto side = shell::sideTabs(true);
  const auto phone = shell::phoneTabs(true);
  using Kind = shell::KeyAsk::Kind;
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
  for (int y = 0; y < 40; ++y) {
    for (int x = 80; x < 160; ++x) image.setPixelColor(x, y, Qt::black);
  }
  const QImage blurred = Capsule::blur(image, Capsule::kSigma);
  EXPECT_EQ(blurred.size(), image.size());
  // Far from the edge the colours stay; at the edge they mix.
  EXPECT_GT(qGray(blurred.pixel(2, 20)), 240);
  EXPECT_LT(qGray(blurred.pixel(157, 20)), 15);
  const int mid = qGray(blurred.pixel(80, 20));
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 200);
}

}  // namespace
}  // namespace vamsu::app
