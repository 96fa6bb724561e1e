/*
 * Checks how the landscape focus page places its picture and clock, and when its controls are
 * visible. The placing is tested as plain geometry: LandscapeGroup::of derives the safe area,
 * picture size and right limit from a window size, and place then puts the clock and the picture
 * down. The page test drives a mounted FocusLandscape with touches and the harness clock.
 */
#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/screens/focusscreen/FocusLandscape.h"
#include "platform/motion/ReducedMotion.h"
#include "tests/app/screens/FocusFakes.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clickOn;
using testing::RecordingTouch;
using testing::ScreenHarness;

class Landscape : public testing::FocusScreenTest {};

// ---- landscape ---------------------------------------------------------------

TEST(LandscapeGroup, WithoutTreesTheGroupIsCentredOnTheVisiblePart) {
  const auto g = LandscapeGroup::of(QSizeF(844, 390), QMarginsF(), false, {}, true);
  EXPECT_EQ(g.safe, QRectF(QPointF(24, 16), QPointF(820, 374)));
  // The safe area is 796 by 358, so the side is the smaller of 334.32 and 236.28. The ring is then
  // 0.82 of that, about 193.7, which leaves an inset of about 21.3 on either side.
  EXPECT_DOUBLE_EQ(g.side, std::min(0.42 * 796, 0.66 * 358));
  const double visible = g.side - 2 * g.inset;
  EXPECT_DOUBLE_EQ(visible, std::min(0.82 * g.side, 220.0));
  EXPECT_FALSE(g.rightLimit) << "no limit without trees";
  const auto placed = g.place(QSizeF(200, 80));
  const double left = placed.clock.left();
  const double right = placed.visual.right() - g.inset;
  EXPECT_NEAR((left + right) / 2, g.safe.center().x(), 1e-9);
}

TEST(LandscapeGroup, WithTreesAndAButtonTheGroupKeepsOutOfTheButtonsColumn) {
  const auto g = LandscapeGroup::of(QSizeF(844, 390), QMarginsF(), true, [](QSizeF) { return 40.0; }, true);
  ASSERT_TRUE(g.rightLimit);
  EXPECT_DOUBLE_EQ(*g.rightLimit, 820 - 96 - 12);
  const auto placed = g.place(QSizeF(400, 80));
  EXPECT_LE(placed.visual.right() - g.inset, *g.rightLimit + 1e-9);
  EXPECT_GE(placed.clock.left(), g.safe.left());
  // The band runs from 40, the value the callback gives, down to bandGround; with a ground of 200
  // its middle would lie 120 below the picture's top.
  EXPECT_NEAR(placed.visual.top() + (40 + g.bandGround) / 2, g.safe.center().y(), 1e-9)
      << "the drawn band is centred";
}

TEST_F(Landscape, TheLandscapePageNeverShowsHereAndATouchShowsItsControlsForFourSeconds) {
  lock({{"actief", true}, {"start", nowMs() - 60'000}, {"slot", true}});
  ASSERT_TRUE(FocusLandscape::running(store().focus(), store().lockBridge()));
  EXPECT_FALSE(FocusLandscape::shows(screen.place(), store().focus()));
  platform::FixedMotion still(true);
  platform::ReducedMotion::install(&still);
  auto* page = screen.mount(new FocusLandscape(screen.place()));
  screen.settle();
  EXPECT_EQ(page->controls(), 0);
  QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
  EXPECT_EQ(page->controls(), 1) << "with reduced motion at once";
  screen.advance(3s);
  // This touch falls 3 s in, when the first has 1 s left. At 6.9 s the controls still stand, and
  // at 7 s, 4 s after this touch, they are gone.
  QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
  screen.advance(3900ms);
  EXPECT_EQ(page->controls(), 1) << "the second touch keeps them 4 s from it";
  screen.advance(100ms);
  EXPECT_EQ(page->controls(), 0);
  // The installed object is a local, so the pointer has to be cleared before it goes out of scope.
  platform::ReducedMotion::install(nullptr);
}

}  // namespace
}  // namespace vamsu::app
