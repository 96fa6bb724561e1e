/*
 * Checks the one shared field of tufts and how many tufts a row shows at a given width. The first
 * test walks the tufts once, collecting ranks in sets, and then compares set sizes with counts, so
 * a rank used twice shows up as a set that is too small.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/data/tree/scene/Field.h"

using namespace vamsu::app::tree;

TEST(Field, ThreeRowsOf64TuftsOfWhich188Grow) {
  const Field& f = Field::shared();
  ASSERT_EQ(f.tufts.size(), 192u);
  EXPECT_EQ(f.grass, 188);
  EXPECT_EQ(&f, &Field::shared());
  int always = 0;
  std::set<int> grassRanks, flowerRanks, hueRanks;
  int blooming = 0;
  for (std::size_t k = 0; k < f.tufts.size(); ++k) {
    const Tuft& t = f.tufts[k];
    EXPECT_EQ(t.row, static_cast<int>(k / 64));
    EXPECT_EQ(t.i, static_cast<int>(k % 64));
    EXPECT_GE(t.tall, 7);
    EXPECT_LT(t.tall, 12);
    EXPECT_GE(t.at, 0);
    EXPECT_LT(t.at, 1);
    EXPECT_TRUE(t.side == 1 || t.side == -1);
    EXPECT_GE(t.turn, 0);
    EXPECT_LT(t.turn, 3.1416);
    // Places 1 and 4 in rows 1 and 2 make 2 * 2 = 4 tufts outside the shuffles, which leaves 192 -
    // 4 = 188 ranked for grass.
    const bool isAlways = t.row >= 1 && (t.i == 1 || t.i == 4);
    if (isAlways) {
      ++always;
      EXPECT_EQ(t.grassRank, -1);
      EXPECT_EQ(t.flowerRank, -1);
      continue;
    }
    grassRanks.insert(t.grassRank);
    if (t.flowerRank >= 0) {
      ++blooming;
      flowerRanks.insert(t.flowerRank);
      hueRanks.insert(t.hueRank);
    } else {
      EXPECT_EQ(t.hueRank, -1);
    }
  }
  EXPECT_EQ(always, 4);
  // Every rank is a place in a shuffle: each used once, 0..count-1.
  EXPECT_EQ(grassRanks.size(), 188u);
  EXPECT_EQ(*grassRanks.rbegin(), 187);
  EXPECT_EQ(blooming, f.flowers);
  EXPECT_EQ(static_cast<int>(flowerRanks.size()), f.flowers);
  EXPECT_EQ(static_cast<int>(hueRanks.size()), f.flowers);
  EXPECT_GT(f.flowers, 60);
  EXPECT_LT(f.flowers, 130);
  // The place along the hill is the golden-ratio walk of the row.
  EXPECT_DOUBLE_EQ(f.tufts[0].at, 0.5);
  EXPECT_DOUBLE_EQ(f.tufts[64].at, 0.79);
}

TEST(Field, ShownPerRowFollowsTheRowWidth) {
  // The cases fit one tuft per 22 units of width, rounded and held within 5 to 64: 121 / 22 = 5.5
  // gives 6, 100 / 22 = 4.5 gives 5, and 2000 / 22 = 90.9 is capped.
  const std::pair<double, int> cases[] = {{100, 5}, {2000, 64}, {0, 5}, {110, 5}, {121, 6}, {660, 30}, {5000, 64}};
  for (auto [width, shown] : cases) EXPECT_EQ(Field::shownOn(width), shown) << width;
}
