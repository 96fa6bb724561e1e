/*
 * Checks the FocusMini card on a desktop-sized screen: its idle block length, a running session
 * with its clock and stop, the stopped notice, sessions from another device and a pause. The
 * fixture mounts one card before the test body runs, so the tests change the store and see a
 * standing card follow. Sessions reach it by three roads: its own start button, the list of other
 * sessions and the lock bridge.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/screens/focusscreen/FocusMini.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clickOn;
using testing::ScreenHarness;

class MiniCard : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.study(Json{{"programs", Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}})},
                      {"courses", Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}}})}});
    screen.start();
    mini = screen.mount(new FocusMini(screen.place()));
  }
  void TearDown() override { ZuveziState::resetPlatform(); }
  AppStore& store() { return screen.store(); }

  ScreenHarness screen{{testing::kDesktopSize}};
  FocusMini* mini = nullptr;
};

TEST_F(MiniCard, AfterATwentyFiveMinuteStopItShowsGestoptForFourSecondsThenTheBlockLength) {
  EXPECT_EQ(mini->title()->text(), QStringLiteral("Focus"));
  store().lengths().setFocusLength(50);
  screen.settle();
  EXPECT_EQ(mini->figure()->text(), QStringLiteral("50:00"));
  clickOn(mini->start());
  screen.settle();
  ASSERT_TRUE(mini->running());
  // 25 minutes is half of the 50 minute block, so elapsed and remaining time read the same here.
  screen.advance(25min);
  EXPECT_EQ(mini->clock()->text(), QStringLiteral("25:00"));
  ASSERT_FALSE(mini->stop()->isHidden());
  clickOn(mini->stop());
  screen.settle();
  ASSERT_FALSE(mini->running());
  EXPECT_EQ(mini->title()->text(), QStringLiteral("Gestopt"));
  EXPECT_EQ(mini->figure()->text(), QStringLiteral("25 min"));
  // After 3.9 s the notice is still up, and the next 0.1 s completes its 4 s. The card then
  // returns to the set length of 50, not to the 25 minutes reached.
  screen.advance(3900ms);
  EXPECT_EQ(mini->title()->text(), QStringLiteral("Gestopt"));
  screen.advance(100ms);
  EXPECT_EQ(mini->title()->text(), QStringLiteral("Focus"));
  EXPECT_EQ(mini->figure()->text(), QStringLiteral("50:00"));
}

TEST_F(MiniCard, AMirroredPhoneSessionNamesThePhoneAndHasNoStop) {
  FocusSession s;
  s.id = QStringLiteral("ph");
  s.device = QStringLiteral("iphone");
  s.mine = false;
  s.start = store().focus().focusNow() - 5min;
  // No courseName is set, so Wiskunde in the status line comes from looking wis up in the study
  // data of SetUp.
  s.courseId = QStringLiteral("wis");
  store().devices().setOtherSessions({s});
  screen.settle();
  ASSERT_TRUE(mini->running());
  EXPECT_EQ(mini->status()->text(), QStringLiteral("Wiskunde · op je iPhone"));
  EXPECT_TRUE(mini->stop()->isHidden());
  // The changed session is handed over anew, and the mounted card must follow it.
  s.device = QStringLiteral("mac");
  store().devices().setOtherSessions({s});
  screen.settle();
  EXPECT_EQ(mini->status()->text(), QStringLiteral("Wiskunde · op je computer"))
      << "a computer session seen here runs on another computer";
}

TEST_F(MiniCard, APauseReadsPauze) {
  // Three minutes into the pause after a block of 50 of this device's lock.
  const std::int64_t now = store().clock().now().toMSecsSinceEpoch();
  // 53 minutes after the start lies past the block of 50 and before 50 + 10 = 60, so the session
  // is in its pause with 7 minutes left.
  store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"mac", true}, {"nfc", true}, {"camera", true}, {"toestemming", "ja"}, {"stappen", true},
                                              {"actief", true}, {"start", now - 53 * 60'000}, {"blok", 50},
                                              {"pauze", 10}, {"vakId", "wis"}}));
  screen.settle();
  ASSERT_TRUE(mini->running());
  EXPECT_EQ(mini->status()->text(), QStringLiteral("Pauze"));
}

}  // namespace
}  // namespace vamsu::app
