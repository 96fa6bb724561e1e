/*
 * Checks how MeadowEase passes readings on to the picture: a fall is held back before the target
 * moves, growth becomes the target at once, and without a ticker a reading is drawn directly.
 */
#include <gtest/gtest.h>

#include "app/ui/tree/MeadowEase.h"

using namespace vamsu::app::tree;

namespace {

TEST(MeadowEase, AFallingMeadowKeepsItsOldTargetForFourSeconds) {
  const Meadow full{0.8, 0.6, 0, 0};
  const Meadow low{0.3, 0.1, 0.2, 0.2};
  MeadowEase m;
  m.read(full, 0, true);
  EXPECT_EQ(m.drawn(), full) << "the first reading is shown at once";
  m.tick(1);
  m.read(low, 1, true);
  EXPECT_TRUE(m.holding());
  // The low reading came at 1, so its hold runs to 5: 4.99 still lies inside, and the tick at 5
  // both ends the hold and starts the easing.
  m.tick(4.99);
  EXPECT_EQ(m.target(), full);
  EXPECT_EQ(m.drawn(), full);
  m.tick(5);
  EXPECT_FALSE(m.holding());
  EXPECT_EQ(m.target(), low);
  EXPECT_LT(m.drawn().grass, full.grass);

  // A recovery within the hold cancels it; growth is eased at once.
  MeadowEase r;
  r.read(full, 0, true);
  r.read(low, 1, true);
  ASSERT_TRUE(r.holding());
  r.read(full, 2, true);
  EXPECT_FALSE(r.holding());
  r.read(Meadow{1, 1, 0, 0}, 2.5, true);
  EXPECT_EQ(r.target(), (Meadow{1, 1, 0, 0}));
  r.tick(3);
  EXPECT_GT(r.drawn().grass, full.grass);
  EXPECT_LT(r.drawn().grass, 1);

  // Without a ticker every reading shows directly.
  MeadowEase still;
  still.read(full, 0, false);
  still.read(low, 0, false);
  EXPECT_EQ(still.drawn(), low);
}

}  // namespace
