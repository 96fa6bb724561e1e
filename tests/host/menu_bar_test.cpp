/*
 * Tests the menus, status item and floating panel of a real MainWindow from both ends of the menu
 * bar channel. After start() has made the window, call() sends it a method as App would and waits
 * for the answer, while commands going the other way are collected in sent by the handler from
 * SetUp. Fakes for the tray, the pin and the user's attention record what would reach the desktop.
 * Both bar() and call() need start() first, and a text scale has to be set before it.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Appearance.h"
#include "host/MainWindow.h"
#include "host/menubar/MenuBar.h"
#include "host/panel/FloatingFocus.h"
#include "host/panel/FloatingPanel.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "platform/textscale/DesktopTextScale.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeRecordStore.h"
#include "tests/support/FakeSettingsPortal.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

// The main window with the desktop's services faked and App's end of the
// menu bar channel recorded.
class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system = QApplication::palette();
    // Answers each method with null, so a command is recorded and its sender still gets a reply.
    messenger.setHandler(
        channels::kMenuBar,
        [this](const std::string& method, const Json& argument, Responder respond) {
          sent.emplace_back(method, argument);
          respond(Json());
        },
        ChannelEnd::App);
  }
  void TearDown() override {
    // The window goes first, so that putting the palette back no longer reaches it.
    window.reset();
    QApplication::setPalette(system);
  }

  MainWindow& start(bool trial = false) {
    // On a second start the old window goes before the new one is built, so the two never share
    // the channel.
    window.reset();
    QProcessEnvironment env;
    if (trial) env.insert("VAMSU_DATA", dataDir.path());
    HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu", &records};
    services.timers = &time;
    services.clock = &time;
    services.sleep = &sleep;
    services.tray = &tray;
    services.pin = &pin;
    services.attention = &attention;
    // Read here once: a test that wants a text scale sets the pointer before start(), and null
    // means the window gets none.
    services.textScale = textScale;
    window = std::make_unique<MainWindow>(services, env);
    return *window;
  }
  // menuBarChannel() is null in screenshot runs, so this is for windows made by start().
  MenuBar& bar() { return *window->menuBarChannel(); }

  MethodResult call(const std::string& method, Json argument = Json()) {
    std::optional<MethodResult> answer;
    MethodChannel(channels::kMenuBar, &messenger)
        .invokeMethod(method, std::move(argument), [&](const MethodResult& r) { answer = r; });
    settle([&] { return answer.has_value(); });
    // If the wait ends with no answer, the caller gets MissingHandler and its comparison fails,
    // instead of an empty optional being read.
    return answer.value_or(MethodResult(MissingHandler{}));
  }
  // However long the window system takes.
  template <typename Done>
  void settle(Done done) {
    testing::waitUntil(done);
  }
  // For steps without a condition to wait for, such as showing that nothing was sent. One round
  // may not do, as handling one event can queue the next.
  void flush() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QPalette system;
  testing::FakeTime time;
  testing::FakeSleepClock sleep;
  testing::FakeStatusTray tray;
  testing::FakeDesktopPin pin;
  testing::FakeUserAttention attention;
  testing::FakeRecordStore records;
  QTemporaryDir dataDir, prefsDir;
  Messenger messenger;
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
  platform::TextScale* textScale = nullptr;
  std::unique_ptr<MainWindow> window;
  std::vector<std::pair<std::string, Json>> sent;
};

// A font's size in the unit it is given in.
double sizeOf(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }

TEST_F(MenuBarTest, ARunningClockShowsInTheStatusItemAndTheMenu) {
  start();
  // Making the window doesn't put anything in the tray yet; the first "toon" does.
  EXPECT_FALSE(bar().hasStatusItem());
  EXPECT_EQ(call("toon", Json{{"loopt", true}, {"titel", "12:34 · Wiskunde"}, {"kanStop", false}}),
            MethodResult(Json()));
  const StatusItemState& item = tray.last();
  // A title gets a space in front. An empty one stays empty, as the second "toon" below shows.
  EXPECT_EQ(item.title, " 12:34 · Wiskunde");
  ASSERT_EQ(item.items.size(), 4u);
  EXPECT_EQ(item.items[0].title, "Stop focusblok");
  EXPECT_FALSE(item.items[0].enabled);
  EXPECT_EQ(item.items[1].title, "Zwevende timer");
  EXPECT_TRUE(item.items[2].separator);
  EXPECT_EQ(item.items[3].title, "Open TIRLU");
  // The same command also stands in the menu bar as an action of its own, so its text and state
  // must change along with the status item's.
  QAction* focus = bar().item(menutag::kFocus);
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->text(), "Stop focusblok");
  EXPECT_FALSE(focus->isEnabled());
  EXPECT_TRUE(bar().awake());

  // A running clock isn't enough to stay awake: loopt is still true here, but with an empty title
  // awake() is false.
  call("toon", Json{{"loopt", true}, {"titel", ""}});
  EXPECT_FALSE(bar().awake());
  EXPECT_EQ(tray.last().title, "");

  // Not a map: as an empty one. Without "start" the idle item is the default.
  call("toon", Json("onzin"));
  EXPECT_EQ(tray.last().items[0].title, "Start focusblok");
  EXPECT_FALSE(tray.last().items[0].enabled);
  // One item serves both commands: with loopt missing it is the start item, kanStart enables it
  // and "start" gives its text.
  call("toon", Json{{"kanStart", true}, {"start", "Start 25 min"}});
  EXPECT_EQ(tray.last().items[0].title, "Start 25 min");
  EXPECT_EQ(focus->text(), "Start 25 min");
  EXPECT_TRUE(focus->isEnabled());

  // The status menu's items send their commands to App.
  tray.last().items[0].action();
  flush();
  focus->trigger();
  flush();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, "start");
  EXPECT_EQ(sent[1].first, "start");
  EXPECT_TRUE(call("iets").isNotImplemented());
}

TEST_F(MenuBarTest, TabsInTheViewMenu) {
  start();
  QMenu* view = bar().viewMenu();
  ASSERT_TRUE(view);
  const auto tabItems = [&] {
    std::vector<QAction*> items;
    // Tag 99 is the separator under the tabs, and the tabs have higher ones. An action without
    // data reads as 0 and is passed over.
    for (QAction* a : view->actions()) {
      if (a->data().toInt() >= 99) items.push_back(a);
    }
    return items;
  };
  Json ten = Json::array();
  for (int i = 0; i < 10; ++i) ten.push_back("Tab " + std::to_string(i));
  call("menu", Json{{"tabbladen", ten}, {"gekozen", 2}, {"schil", true}});
  auto items = tabItems();
  // Ten tabs and their separator.
  ASSERT_EQ(items.size(), 11u);
  for (int i = 0; i < 9; ++i) {
    // Ctrl+1 is for index 0 and Ctrl+9 for index 8. The tenth tab, at index 9, has no digit left
    // and gets no shortcut.
    EXPECT_EQ(items[i]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i))) << i;
    EXPECT_EQ(view->actions().indexOf(items[i]), i) << "tabs stand at the top";
  }
  EXPECT_TRUE(items[9]->shortcut().isEmpty());
  EXPECT_TRUE(items[10]->isSeparator());
  EXPECT_EQ(items[10]->data().toInt(), 99);
  EXPECT_TRUE(items[2]->isChecked());
  EXPECT_FALSE(items[1]->isChecked());
  EXPECT_TRUE(items[0]->isEnabled());

  // The same list changes nothing.
  call("menu", Json{{"tabbladen", ten}, {"gekozen", 2}, {"schil", true}});
  // Compares pointers, so a menu rebuilt with the same texts would fail.
  EXPECT_EQ(tabItems(), items);

  // Choosing a tab brings the window forward and says which.
  items[2]->trigger();
  flush();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), (std::pair<std::string, Json>{"tab", Json(2)}));
  EXPECT_TRUE(window->isVisible());

  // Outside the shell its commands are off.
  call("menu", Json{{"tabbladen", ten}, {"gekozen", 2}, {"schil", false}});
  for (int tag : {1, 10, 11}) EXPECT_FALSE(bar().item(tag)->isEnabled()) << tag;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(tabItems()[i]->isEnabled());
  // kanZoek and kanTaak are left out here and count as true, so schil alone decides.
  call("menu", Json{{"schil", true}, {"tabbladen", ten}});
  for (int tag : {1, 10, 11}) EXPECT_TRUE(bar().item(tag)->isEnabled()) << tag;
  // A form without a search or a new task: those two items are off, and
  // on again once a form has them.
  call("menu", Json{{"schil", true}, {"tabbladen", ten}, {"kanZoek", false}, {"kanTaak", false}});
  EXPECT_TRUE(bar().item(1)->isEnabled());
  EXPECT_FALSE(bar().item(10)->isEnabled());
  EXPECT_FALSE(bar().item(11)->isEnabled());
  call("menu", Json{{"schil", true}, {"tabbladen", ten}, {"kanZoek", true}, {"kanTaak", true}});
  for (int tag : {1, 10, 11}) EXPECT_TRUE(bar().item(tag)->isEnabled()) << tag;

  // With no tabs the separator goes too, which leaves the floating timer's item as the last one.
  call("menu", Json{{"tabbladen", Json::array()}});
  EXPECT_TRUE(tabItems().empty());
  EXPECT_TRUE(view->actions().last()->data().toInt() == menutag::kFloating);
}

// The desktop's text size through the Settings portal on a bus of the
// test's own, as the pages take it.
TEST_F(MenuBarTest, TheMenusTakeTheDesktopsTextSizeAndFollowItsChanges) {
  // The bus is declared first so that it outlives the portal and the text scale connected to it.
  testing::PrivateBus bus;
  ASSERT_TRUE(bus.running());
  testing::FakeSettingsPortal portal(bus.connect(), 1.0);
  ASSERT_TRUE(portal.publish());
  platform::DesktopTextScale desktop(bus.connect(), QString());
  textScale = &desktop;
  MainWindow& w = start();
  w.show();
  // The factor is empty until the portal has answered. Sizes measured before that would be no
  // baseline for a factor of 1.
  settle([&] { return desktop.factor().has_value(); });
  QMenuBar* menus = w.menuBar();
  QMenu* view = bar().viewMenu();
  ASSERT_TRUE(view);
  QAction* floating = bar().item(menutag::kFloating);
  const QFont face = QApplication::font();
  const double base = sizeOf(face);
  EXPECT_EQ(menus->font(), face) << "at 1, the font Qt gives it";
  EXPECT_EQ(view->font(), face);
  // The menu is really opened, so its height comes from a layout on screen and can be seen to
  // change while it stays open.
  view->popup(w.mapToGlobal(QPoint(0, 0)));
  settle([&] { return view->isVisible(); });
  const int openHeight = view->height();
  const int barHeight = menus->sizeHint().height();
  const int itemHeight = view->actionGeometry(floating).height();

  portal.change(1.5);
  settle([&] { return desktop.factor() == 1.5; });
  // Read as soon as the factor has arrived, so a menu that takes its font later than that would
  // fail.
  EXPECT_DOUBLE_EQ(sizeOf(menus->font()), base * 1.5);
  EXPECT_DOUBLE_EQ(sizeOf(view->font()), base * 1.5);
  EXPECT_EQ(view->font().family(), face.family());
  EXPECT_GT(menus->sizeHint().height(), barHeight);
  EXPECT_GT(view->height(), openHeight) << "the open menu, laid out again";
  EXPECT_GT(view->actionGeometry(floating).height(), itemHeight);
  // Items added later stand at the menu's size.
  call("menu", Json{{"tabbladen", Json::array({"Focus", "Taken"})}, {"schil", true}});
  QAction* tab = bar().item(menutag::kFirstTab);
  ASSERT_TRUE(tab);
  EXPECT_EQ(view->actionGeometry(tab).height(), view->actionGeometry(floating).height());

  // The app puts its own face on once the window is made: the size follows
  // that, whether it is given in points or in pixels.
  QFont pixels = face;
  // Scaled from the application's new font: 20 × 1.5 = 30 pixels. Going back to the first face
  // gives base × 1.5 again, so the factor isn't applied on top of an already scaled size.
  pixels.setPixelSize(20);
  QApplication::setFont(pixels);
  EXPECT_EQ(menus->font().pixelSize(), 30);
  EXPECT_EQ(view->font().pixelSize(), 30);
  QApplication::setFont(face);
  EXPECT_DOUBLE_EQ(sizeOf(view->font()), base * 1.5);

  portal.change(1.0);
  settle([&] { return desktop.factor() == 1.0; });
  // Back at 1 the fonts and heights must equal those measured at the start, with nothing left over
  // from scaling up and down.
  EXPECT_EQ(menus->font(), face);
  EXPECT_EQ(view->font(), face);
  EXPECT_EQ(menus->sizeHint().height(), barHeight);
  EXPECT_EQ(view->actionGeometry(floating).height(), itemHeight);
  EXPECT_EQ(view->actionGeometry(tab).height(), itemHeight);
  view->hide();
}

// A desktop theme may give menus a font of their own, which is what Qt
// gives them at 1.
TEST_F(MenuBarTest, AMenuFontOfTheDesktopsOwnIsTakenAtTheTextSize) {
  const QFont face = QApplication::font();
  QFont menuFace = face;
  menuFace.setPixelSize(16);
  // Set for QMenu alone, so the menu bar keeps the application's font. The menu then comes to 16 ×
  // 1.5 = 24 pixels, while the bar takes 1.5 times the size of face.
  QApplication::setFont(menuFace, "QMenu");
  platform::FixedTextScale scale(1.5);
  textScale = &scale;
  MainWindow& w = start();
  QMenu* view = bar().viewMenu();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->font().pixelSize(), 24);
  EXPECT_DOUBLE_EQ(sizeOf(w.menuBar()->font()), sizeOf(face) * 1.5);
  scale.set(1.0);
  EXPECT_EQ(view->font(), menuFace);
  // The application's font alone again.
  QApplication::setFont(face);
}

TEST_F(MenuBarTest, EditCommandsGoToAppOnlyWhileATextFieldHasTheFocus) {
  MainWindow& w = start();
  w.show();
  w.activateWindow();
  settle([&] { return w.isActiveWindow(); });
  // The edit commands depend on the window being active, so without this the checks below would
  // prove nothing.
  ASSERT_TRUE(w.isActiveWindow());
  QList<QAction*> edits;
  for (QAction* a : w.menuBar()->findChildren<QAction*>()) {
    // The edit actions carry this property; on other actions it is unset and so not valid.
    if (a->property("bewerk").isValid()) edits << a;
  }
  ASSERT_EQ(edits.size(), 6);

  call("menu", Json{{"tekst", false}});
  for (QAction* a : edits) EXPECT_FALSE(a->isEnabled());
  // The shortcut belongs to a disabled action, so pressing it must send nothing.
  QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
  flush();
  EXPECT_TRUE(sent.empty());

  call("menu", Json{{"tekst", true}});
  for (QAction* a : edits) EXPECT_TRUE(a->isEnabled());
  QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
  settle([&] { return !sent.empty(); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<std::string, Json>{"bewerk", Json("kopieer")}));

  // Another window active: off again.
  QWidget other;
  other.show();
  other.activateWindow();
  settle([&] { return other.isActiveWindow(); });
  for (QAction* a : edits) EXPECT_FALSE(a->isEnabled());
}

TEST_F(MenuBarTest, LookFloatingPanelAndTheEndOfABlock) {
  MainWindow& w = start();
  call("thema", Json("donker"));
  EXPECT_EQ(w.contentView()->palette().color(QPalette::Window), backgroundFor(Look::Dark));
  call("thema", Json("auto"));
  // No forced look, so the colour comes from the system. The expected value is worked out in the
  // same way, which lets the test pass on a light and on a dark desktop.
  EXPECT_EQ(w.contentView()->palette().color(QPalette::Window),
            backgroundFor(effectiveLook(std::nullopt, systemIsDark())));

  call("zweef");
  ASSERT_TRUE(bar().panel());
  EXPECT_TRUE(bar().panel()->isVisible());
  EXPECT_TRUE(bar().item(menutag::kFloating)->isChecked());
  // Before it is mapped, for the manager to read as it takes it in, and
  // after, as a request.
  EXPECT_EQ(pin.pinned, (std::vector<QWidget*>{bar().panel(), bar().panel()}));
  EXPECT_EQ(pin.visibleWhenPinned, (std::vector<bool>{false, true}));
  // The same method opens and closes the panel. Closing hides it and keeps the object, so panel()
  // can still be asked.
  call("zweef");
  EXPECT_FALSE(bar().panel()->isVisible());
  EXPECT_FALSE(bar().item(menutag::kFloating)->isChecked());

  call("klaar");
  EXPECT_EQ(attention.beeps, 1);
  EXPECT_EQ(attention.alerts, std::vector<QWidget*>{&w});
}

TEST_F(MenuBarTest, ScreenshotRunsHaveNoMenuBarChannel) {
  QProcessEnvironment env;
  env.insert("VAMSU_FOTO", "");
  HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu", &records};
  services.timers = &time;
  services.tray = &tray;
  // Built by hand, since start() has no way to set VAMSU_FOTO. The empty value is enough to make
  // this a screenshot run.
  MainWindow w(services, env);
  EXPECT_EQ(w.menuBarChannel(), nullptr);
  // SetUp has registered a handler at App's end, so what must be missing here is the one at the
  // host's end.
  EXPECT_FALSE(messenger.hasHandler(channels::kMenuBar));
}

}  // namespace
}  // namespace vamsu::host
