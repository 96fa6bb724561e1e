/*
 * Checks the floating focus card on three levels. The model tests feed Json updates to a
 * FloatingFocus and read back its label, arc and colours. The picture test paints a FloatingPanel
 * on such a model and compares single pixels. The window tests send calls over the menu bar
 * channel to a MainWindow built on fakes, click in its panel, and look at the preferences, the
 * tray and the messages to the app. Answers come through the event loop, so a call is waited for
 * before its effects are checked.
 */
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "host/MainWindow.h"
#include "host/menubar/MenuBar.h"
#include "host/panel/FloatingFocus.h"
#include "host/panel/FloatingPanel.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeRecordStore.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

// The image has the panel's size and the default pixel ratio of 1, so a point in panel coordinates
// is also the pixel to read. It starts transparent because a new QImage holds uninitialised data.
QImage picture(FloatingPanel& panel) {
  QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  panel.render(&image);
  return image;
}

TEST(FloatingFocus, WhatTheCardShowsBeforeAndAfterAnUpdate) {
  FloatingFocus model;
  EXPECT_EQ(model.clock, "00:00");
  EXPECT_EQ(model.label(), "Algemeen");
  EXPECT_FALSE(model.color.has_value());
  EXPECT_EQ(model.arc(), 0);
  EXPECT_FALSE(model.canStart || model.canStop);

  // The progress of 1.7 is held to 1.0, and the top byte 0xFF of the colour number is not part of
  // the colour.
  model.update(Json{{"klok", "12:00"}, {"vak", "Wiskunde"}, {"kleur", 0xFF3366CCu},
                    {"voortgang", 1.7}, {"loopt", true}, {"kanStop", true}, {"kanStart", true}});
  EXPECT_EQ(model.arc(), 1.0);
  EXPECT_EQ(*model.color, QColor(0x33, 0x66, 0xCC));
  // A value of the wrong type counts as missing. The clock and course keep their last value then,
  // but the colour and the running flag fall back, so 0.5 gives no arc here.
  model.update(Json{{"vak", 5}, {"voortgang", 0.5}});
  EXPECT_EQ(model.clock, "12:00") << "a missing clock keeps the last";
  EXPECT_EQ(model.course, "Wiskunde");
  EXPECT_EQ(model.arc(), 0) << "not running: no arc";
  EXPECT_FALSE(model.color.has_value());
  model.update(Json{{"pauze", true}, {"loopt", true}, {"voortgang", 0.4}});
  EXPECT_EQ(model.label(), "Pauze");
  // An empty "regel" falls back to the course, which is still "Wiskunde" from the first update.
  // The pause of the update before does not carry over.
  model.update(Json{{"elders", true}, {"regel", ""}});
  EXPECT_EQ(model.label(), "Wiskunde");
  model.update(Json{{"elders", true}, {"regel", "iPhone"}});
  EXPECT_EQ(model.label(), "iPhone");
}

TEST(FloatingFocus, ColourNumbers) {
  EXPECT_EQ(FloatingFocus::colorOf(Json(0xFF3366CCu)), FloatingFocus::colorOf(Json(0x003366CCu)));
  EXPECT_EQ(FloatingFocus::colorOf(Json(0x803366CC)), QColor(0x33, 0x66, 0xCC));
  // 4281558732 is 0xFF3366CC written as a decimal, so a number that arrives as a double gives the
  // same colour.
  EXPECT_EQ(FloatingFocus::colorOf(Json(4281558732.0)), QColor(0x33, 0x66, 0xCC));
  for (const Json& none : {Json(0), Json("#336699"), Json(), Json(-1.5e12)}) {
    EXPECT_FALSE(FloatingFocus::colorOf(none).has_value()) << none.dump();
  }
  // Theme colours change one by one; 0 and non-numbers keep theirs.
  FloatingFocus model;
  const QColor text = model.text;
  model.update(Json{{"kleuren", {{"vlak", 0xFF101010u}, {"tekst", 0}, {"knop", "x"}}}});
  EXPECT_EQ(model.card, QColor(0x10, 0x10, 0x10));
  EXPECT_EQ(model.text, text);
}

TEST(FloatingPanelPicture, RingAndButtonFollowTheModel) {
  FloatingFocus model;
  FloatingPanel panel(model);
  // The ring is 40 high and centred in the 84 of the card, so its top is at y = 22. The point read
  // is (36, 24): the middle of the ring and 2 pixels down, inside its stroke.
  const QPoint ringTop(16 + 20, (84 - 40) / 2 + 2);
  const QPoint button = FloatingPanel::buttonRect().center();
  QImage idle = picture(panel);
  // Compared as the 8-bit colours the picture holds.
  const auto rgb = [](const QColor& c) { return c.rgb(); };
  EXPECT_EQ(rgb(idle.pixelColor(button)), rgb(model.card)) << "no button";
  EXPECT_EQ(rgb(idle.pixelColor(ringTop)), rgb(model.track)) << "an empty ring";

  // Both buttons are allowed here, and the stop square is the one drawn. The panel is not told of
  // the update: painting reads the model anew.
  model.update(Json{{"loopt", true}, {"voortgang", 1.7}, {"kanStop", true}, {"kanStart", true}});
  QImage full = picture(panel);
  EXPECT_EQ(rgb(full.pixelColor(ringTop)), rgb(model.accent)) << "a full ring";
  EXPECT_EQ(rgb(full.pixelColor(button)), rgb(model.text)) << "the stop square";

  // Read 8 pixels left of the centre, to meet the button's own colour instead of the sign in its
  // middle.
  model.update(Json{{"kanStart", true}});
  EXPECT_EQ(rgb(picture(panel).pixelColor(button - QPoint(8, 0))), rgb(model.accent))
      << "the start button";

  // A break draws the arc at 40 %.
  model.update(Json{{"loopt", true}, {"voortgang", 1.0}, {"pauze", true}});
  const QColor paused = picture(panel).pixelColor(ringTop);
  // Only the red part is worked out, as only red is compared. With an accent red of 1.0 on a track
  // red of 0.5 it would be 0.4 + 0.3 = 0.7.
  const QColor expected = QColor::fromRgbF(
      0.4f * model.accent.redF() + 0.6f * model.track.redF(), 0, 0);
  EXPECT_NEAR(paused.redF(), expected.redF(), 0.02);
}

class PanelInWindow : public ::testing::Test {
 protected:
  // The environment starts empty, so VAMSU_DATA is in it only for a trial run. The window works on
  // the fixture's own members, so windows started one after the other in a test share the same
  // preferences.
  std::unique_ptr<MainWindow> start(bool trial = false) {
    QProcessEnvironment env;
    if (trial) env.insert("VAMSU_DATA", dataDir.path());
    HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu", &records};
    services.timers = &time;
    services.clock = &time;
    services.sleep = &sleep;
    services.tray = &tray;
    services.pin = &pin;
    services.attention = &attention;
    return std::make_unique<MainWindow>(services, env);
  }
  void call(const std::string& method, Json argument = Json()) {
    bool answered = false;
    MethodChannel(channels::kMenuBar, &messenger)
        .invokeMethod(method, std::move(argument), [&](const MethodResult&) { answered = true; });
    testing::waitUntil([&] { return answered; });
  }

  testing::FakeTime time;
  testing::FakeSleepClock sleep;
  testing::FakeStatusTray tray;
  testing::FakeDesktopPin pin;
  testing::FakeUserAttention attention;
  testing::FakeRecordStore records;
  QTemporaryDir dataDir, prefsDir;
  Messenger messenger;
  // Built from prefsDir's path, so it has to stay declared after that directory.
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
};

TEST_F(PanelInWindow, ClosingIsRememberedAndOpeningToo) {
  auto window = start();
  call("toon", Json{{"titel", "12:00"}});
  call("zweef");
  MenuBar& bar = *window->menuBarChannel();
  FloatingPanel* panel = bar.panel();
  ASSERT_TRUE(panel && panel->isVisible());
  EXPECT_EQ(prefs.boolValue(MenuBar::kOpenKey), true);
  EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(panel->size(), QSize(248, 84));
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::right() is the last column inside the rectangle, hence the + 1. On a free area 1920
  // wide from x = 0 the panel stands at 1919 + 1 - 248 - 24 = 1648, which leaves 24 at the right.
  EXPECT_EQ(panel->pos(), QPoint(available.right() + 1 - 248 - 24, available.top() + 24));
  EXPECT_TRUE(tray.last().items[1].checked);

  // Open when quit: open at the next start.
  window.reset();
  window = start();
  ASSERT_TRUE(window->menuBarChannel()->panel());
  EXPECT_TRUE(window->menuBarChannel()->panel()->isVisible());

  QTest::mouseClick(window->menuBarChannel()->panel(), Qt::LeftButton, {},
                    FloatingPanel::closeRect().center());
  EXPECT_FALSE(window->menuBarChannel()->panel()->isVisible());
  EXPECT_EQ(prefs.boolValue(MenuBar::kOpenKey), false);
  // Sent again so that the tray contents read next date from after the close.
  call("toon", Json{{"titel", "12:00"}});
  EXPECT_FALSE(tray.last().items[1].checked);

  // The old window has to go first: with the assignment alone, the new one would be built while
  // the old one still exists on the same messenger and preferences.
  window.reset();
  window = start();
  // No panel is made at all now, whereas after the click it still existed and was only hidden.
  EXPECT_EQ(window->menuBarChannel()->panel(), nullptr);
}

TEST_F(PanelInWindow, ButtonsSendToAppAndATrialRunLeavesTheOpenStateAlone) {
  std::vector<std::string> sent;
  // Plays the app's end of the channel: it notes each method in order and answers null.
  messenger.setHandler(
      channels::kMenuBar,
      [&](const std::string& method, const Json&, Responder respond) {
        sent.push_back(method);
        respond(Json());
      },
      ChannelEnd::App);
  auto window = start(true);
  call("toon", Json{{"kanStart", true}});
  call("zweef");
  FloatingPanel* panel = window->menuBarChannel()->panel();
  ASSERT_TRUE(panel);
  QTest::mouseClick(panel, Qt::LeftButton, {}, FloatingPanel::buttonRect().center());
  // The same spot sends "start" or "stop" depending on the last update, so the model has to change
  // between the two clicks.
  call("toon", Json{{"kanStop", true}, {"loopt", true}});
  QTest::mouseClick(panel, Qt::LeftButton, {}, FloatingPanel::buttonRect().center());
  // The clicks only queue their messages, and these rounds deliver them.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(sent, (std::vector<std::string>{"start", "stop"}));
  call("zweef");
  // The key must be absent, not merely false: a trial run writes nothing on opening either.
  EXPECT_FALSE(prefs.boolValue(MenuBar::kOpenKey).has_value());
}

}  // namespace
}  // namespace vamsu::host
