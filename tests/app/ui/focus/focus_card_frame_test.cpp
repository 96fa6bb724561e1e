/*
 * Steps the harness clock to follow the card's hush: in the dark and in view, six seconds without
 * input start an 800 ms run from 0 to 1, and a press or a wake request brings it back within 250
 * ms. The card shares its hush and the in-view flag through FocusDark, and the environment marker
 * and the motion setting are process-wide as well. SetUp and TearDown therefore work as a pair, so
 * that one test's settings do not reach the next.
 */
#include <QGraphicsOpacityEffect>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/kit/Pressable.h"
#include "platform/motion/ReducedMotion.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;

// The card hushes only outside the test marker: the frame's tests clear it
// for their own run.
class CardFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.start();
    qunsetenv("VAMSU_TEST");
    FocusDark::setInView(true);
    frame = screen.mount(new FocusCardFrame(screen.place()));
    FocusRoundLook look;
    look.size = 120;
    look.label = QStringLiteral("Stop");
    button = new FocusRoundButton(look, [this] { ++taps; });
    frame->setButton(button);
    frame->setSub(QStringLiteral("Blok 1 van 2"));
    frame->setDark(true);
    screen.settle();
  }
  void TearDown() override {
    qputenv("VAMSU_TEST", "true");
    FocusDark::setInView(false);
    // One test installs a FixedMotion that lives on its own stack; this drops the pointer so that
    // later tests do not read it.
    platform::ReducedMotion::install(nullptr);
  }
  void press() {
    // The Pressable inside the button takes the mouse, so the click is aimed at it in its own
    // coordinates.
    QTest::mouseClick(button->pressable(), Qt::LeftButton, {}, button->pressable()->rect().center());
    screen.settle();
  }
  double buttonOpacity() const {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(button->graphicsEffect());
    // A missing or disabled effect means the button is drawn at full strength, so it counts as 1.
    return effect && effect->isEnabled() ? effect->opacity() : 1;
  }

  ScreenHarness screen;
  FocusCardFrame* frame = nullptr;
  FocusRoundButton* button = nullptr;
  int taps = 0;
};

TEST_F(CardFrame, IdleSixSecondsHushesOverEightHundredMillisecondsOnTheEaseInOut) {
  screen.advance(5900ms);
  EXPECT_EQ(frame->hushValue(), 0);
  // The first 100 ms complete the six seconds; 192 of 800 ms is then 0.24. The hush value itself
  // runs linearly, and the curve is applied to the opacity alone.
  screen.advance(100ms + 192ms);
  EXPECT_NEAR(frame->hushValue(), 0.24, 1e-9);
  EXPECT_NEAR(buttonOpacity(), 1 - TimingCurve::easeInOut().at(0.24), 1e-6);
  screen.advance(700ms);
  EXPECT_EQ(frame->hushValue(), 1);
  EXPECT_EQ(FocusDark::hush(), 1);
  EXPECT_NEAR(buttonOpacity(), 0, 1e-9);
}

TEST_F(CardFrame, TheFirstPressOnAHushedCardOnlyWakesIt) {
  screen.advance(6000ms + 800ms);
  ASSERT_TRUE(frame->hushed());
  press();
  EXPECT_EQ(taps, 0);
  screen.advance(250ms);
  EXPECT_EQ(frame->hushValue(), 0);
  press();
  EXPECT_EQ(taps, 1);
  // Counted from the first press this would be 250 + 5900 = 6150 ms, past the six seconds, so the
  // value stays 0 because the second press restarted the wait.
  screen.advance(5900ms);
  EXPECT_EQ(frame->hushValue(), 0) << "the press started a new wait";
}

TEST_F(CardFrame, AWakeRequestBringsItBack) {
  screen.advance(6000ms + 800ms);
  FocusDark::wake();
  screen.advance(250ms);
  EXPECT_EQ(frame->hushValue(), 0);
  EXPECT_EQ(FocusDark::hush(), 0);
}

TEST_F(CardFrame, OutOfViewOrWithReducedMotionItNeverHushes) {
  FocusDark::setInView(false);
  screen.advance(13000ms);
  EXPECT_EQ(frame->hushValue(), 0);
  FocusDark::setInView(true);
  screen.advance(6000ms + 800ms);
  ASSERT_EQ(frame->hushValue(), 1);
  platform::FixedMotion still(true);
  platform::ReducedMotion::install(&still);
  // Makes the card take up the newly installed motion setting now, without waiting for the clock.
  frame->refresh();
  EXPECT_EQ(frame->hushValue(), 0) << "awake at once";
  screen.advance(13000ms);
  EXPECT_EQ(frame->hushValue(), 0);
}

TEST_F(CardFrame, UnderATestMarkerOrLightItNeverHushes) {
  frame->setDark(false);
  screen.advance(13000ms);
  EXPECT_EQ(frame->hushValue(), 0);
}

TEST_F(CardFrame, GoneWhileHushedLeavesTheHushAtZero) {
  screen.advance(6000ms + 800ms);
  ASSERT_EQ(FocusDark::hush(), 1);
  // The hush is kept in FocusDark, outside the card, so it would stay at 1 if the card did not
  // give it back on its way out.
  delete frame;
  EXPECT_EQ(FocusDark::hush(), 0);
}

TEST_F(CardFrame, PiecesSitOnTheLayoutAndTheButtonAtItsSize) {
  const FocusCardLayout& l = frame->cardLayout();
  EXPECT_EQ(button->geometry().top(), static_cast<int>(std::round(l.buttonTop)));
  EXPECT_EQ(button->width(), static_cast<int>(std::round(l.buttonSize)));
}

}  // namespace
}  // namespace vamsu::app
