/*
 * Pins the growth and thickness curves at hand-computed points: end values exactly, inner points
 * by formula or by shape. The tests share no state, so each one can change alone.
 */
#include <gtest/gtest.h>

#include "app/data/tree/scene/Curves.h"

using namespace vamsu::app::tree;

TEST(Curves, EaseIsTheCubicTimingCurve) {
  EXPECT_EQ(easeInOutSine(-1), 0);
  EXPECT_EQ(easeInOutSine(0), 0);
  EXPECT_EQ(easeInOutSine(1), 1);
  EXPECT_EQ(easeInOutSine(2), 1);
  // The curve's own point at parameter 0.5: x = 0.498125, y = 0.5.
  EXPECT_NEAR(easeInOutSine(0.498125), 0.5, 1e-12);
  // Slow at the ends, steep in the middle, rising all the way.
  EXPECT_LT(easeInOutSine(0.1), 0.1);
  EXPECT_GT(easeInOutSine(0.9), 0.9);
  double last = 0;
  for (int i = 1; i <= 100; ++i) {
    const double y = easeInOutSine(i / 100.0);
    EXPECT_GT(y, last);
    last = y;
  }
}

TEST(Curves, SwellOvershootsBeforeItSettles) {
  EXPECT_EQ(swell(0), 0);
  EXPECT_EQ(swell(1), 1);
  double peak = 0;
  // The peak is searched on a grid of 101 points, so the exact place of the overshoot is left
  // open.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, swell(i / 100.0));
  EXPECT_GT(peak, 1.02);
}

TEST(Curves, OldWoodIsStouterAndTheTrunkFlaresAtItsFoot) {
  EXPECT_EQ(stout(0, 0, 0), 1);
  EXPECT_DOUBLE_EQ(stout(1, 0.5, 1), 1.62);
  EXPECT_DOUBLE_EQ(stout(3, 0.5, 1), 1.1);
  EXPECT_DOUBLE_EQ(stout(0, 0.5, 1), 2.05);
  // The flare multiplies the trunk's 2.05 by 1.6, giving 3.28 at the foot, and has run out at
  // 0.22.
  EXPECT_DOUBLE_EQ(stout(0, 0, 1), 2.05 * 1.6);
  EXPECT_DOUBLE_EQ(stout(0, 0.22, 1), 2.05);
}

TEST(Curves, UnfoldingLeaf) {
  EXPECT_EQ(leafLength(0), 0);
  EXPECT_EQ(leafLength(0.72), 1);
  // 0.36 is halfway to 0.72, and the expected length there is 1 + 0.225 - 0.2375 = 0.9875.
  EXPECT_DOUBLE_EQ(leafLength(0.36), 1 + 0.9 * 0.25 - 1.9 * 0.125);
  EXPECT_EQ(leafWidth(1), 1);
  EXPECT_DOUBLE_EQ(leafWidth(0.2), 0.2 * leafLength(0.2));
}
