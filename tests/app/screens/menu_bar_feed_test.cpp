/*
 * Runs a MenuBarFeed against the real store in a desktop harness and checks the JSON map it hands
 * to the host. The fixture's callback keeps the argument of each "toon" call, so a test changes
 * the store or calls handle as the host would, settles the screen and reads the newest map from
 * sent.back(). Time is moved with the harness's advance, not by waiting.
 */
#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/menubar/MenuBarFeed.h"
#include "tests/support/ScreenHarness.h"

// What the menu bar item and the floating panel are told, over the real
// store.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;

class MenuBarFeedTest : public ::testing::Test {
 protected:
  // The old feed goes first because it was built on parts of the old screen's store, and one test
  // calls start several times. Clearing sent just before the new feed is built means that
  // sent.back() can only come from that feed.
  void start(int color = 0) {
    feed.reset();
    screen = std::make_unique<ScreenHarness>(testing::ScreenSetup{testing::kDesktopSize});
    screen->study(Json{{"programs", Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}})},
                      {"courses", Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}, {"color", color}}})}});
    screen->start();
    sent.clear();
    feed = std::make_unique<MenuBarFeed>(
        store().focus(), store().choice(), store().lengths(), store().ticker(), ThemeSetting::current(), nullptr, nullptr, [] { return Brightness::Light; },
        [this](const std::string& method, const Json& argument) {
          if (method == "toon") sent.push_back(argument);
        });
    feed->attach();
  }
  void TearDown() override {
    feed.reset();
    ZuveziState::resetPlatform();
  }
  AppStore& store() { return screen->store(); }

  // Declared before feed, so that destruction in reverse order drops the feed while the store it
  // uses still exists.
  std::unique_ptr<ScreenHarness> screen;
  std::unique_ptr<MenuBarFeed> feed;
  std::vector<Json> sent;
};

TEST_F(MenuBarFeedTest, AStoppedSessionShowsItsMinutesAndCourseForFourSecondsThenNothing) {
  start();
  store().focus().startFocus(QStringLiteral("wis"));
  screen->settle();
  screen->advance(25min);
  EXPECT_EQ(sent.back()["titel"], "25:00  Wiskunde");
  EXPECT_EQ(sent.back()["loopt"], true);
  EXPECT_EQ(sent.back()["kanStop"], true);
  store().focus().stopFocus();
  screen->settle();
  EXPECT_EQ(sent.back()["titel"], "25 min · Wiskunde");
  EXPECT_EQ(sent.back()["loopt"], false);
  const std::size_t before = sent.size();
  feed->push();
  EXPECT_EQ(sent.size(), before) << "an unchanged map is not sent again";
  // 3900 ms and then 100 ms make up the four seconds, so both sides of the limit are checked.
  screen->advance(3900ms);
  EXPECT_EQ(sent.back()["titel"], "25 min · Wiskunde");
  screen->advance(100ms);
  EXPECT_EQ(sent.back()["titel"], "");
  EXPECT_EQ(sent.back()["start"], "Start · Wiskunde");
}

TEST_F(MenuBarFeedTest, TheCourseColourIsTakenModuloTenAsArgb) {
  struct Case {
    int color;
    std::int64_t argb;
  };
  // 13 must give colour 3. For -1 the plain C++ remainder is -1, so a negative number needs its
  // own case. 4288303016 is 0xFF9A4FA8 in decimal.
  for (const Case c : {Case{13, 4288303016}, Case{-1, 0xFF6C6861}, Case{0, 0xFF3A6CC2}}) {
    SCOPED_TRACE(c.color);
    start(c.color);
    EXPECT_EQ(sent.back()["kleur"], c.argb);
    EXPECT_EQ(sent.back()["vak"], "Wiskunde");
    EXPECT_EQ(sent.back()["kleuren"]["vlak"], 0xFFFFFFFF);
  }
}

TEST_F(MenuBarFeedTest, AnotherDevicesSessionIsShownAsElsewhereAndCannotBeStartedOrStoppedHere) {
  start();
  FocusSession s;
  s.id = QStringLiteral("ph");
  s.device = QStringLiteral("iphone");
  s.mine = false;
  s.start = store().focus().focusNow() - 5min;
  s.courseId = QStringLiteral("wis");
  store().devices().setOtherSessions({s});
  screen->settle();
  // This reference points into sent and may dangle once another map is pushed, so the map is read
  // in full before handle is called below.
  const Json& map = sent.back();
  EXPECT_EQ(map["elders"], true);
  EXPECT_EQ(map["kanStart"], false);
  EXPECT_EQ(map["kanStop"], false);
  EXPECT_EQ(map["start"], "Op je iPhone");
  EXPECT_EQ(map["regel"], "Op je iPhone");
  EXPECT_EQ(map["loopt"], false);
  EXPECT_EQ(otherDeviceLabel(QStringLiteral("mac")), "Op je computer");

  // "start" while another device's session is shown starts nothing here.
  feed->handle("start", Json());
  screen->settle();
  EXPECT_FALSE(store().focus().ownSession());
}

TEST_F(MenuBarFeedTest, TheHostsStartAndStopRunTheSessionHere) {
  start();
  feed->handle("start", Json());
  screen->settle();
  ASSERT_TRUE(store().focus().ownSession());
  const QString id = store().focus().ownSession()->id;
  feed->handle("start", Json());
  screen->settle();
  EXPECT_EQ(store().focus().ownSession()->id, id) << "a second start does nothing";
  screen->advance(2min);
  feed->handle("stop", Json());
  screen->settle();
  EXPECT_FALSE(store().focus().ownSession());
}

}  // namespace
}  // namespace vamsu::app
