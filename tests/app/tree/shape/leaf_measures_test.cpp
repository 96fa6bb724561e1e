#include <gtest/gtest.h>

#include "app/data/tree/shape/LeafMeasures.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

Spot spot(double x, double y, double angle, double size) { return Spot(Footprint{{x, y}, angle, size}); }

TEST(LeafMeasures, OnLeafIsOneOnTheBladeOutline) {
  const double k = 0.54;
  const Footprint leaf{{0.3, 0.2}, 0.0, 0.08};
  struct Case {
    Point point;
    double value;
  } cases[] = {
      {{0.34, 0.2}, 1.0},              // the tip, half a length along
      {{0.3, 0.2 + 0.08 * k / 2}, 1.0},  // half the width to the side
      {{0.3, 0.2}, 0.0},               // the centre
  };
  for (const auto& c : cases) EXPECT_NEAR(onLeaf(c.point, leaf, k), c.value, 1e-12);
  EXPECT_GT(onLeaf({0.35, 0.2}, leaf, k), 1.0);
}

TEST(LeafMeasures, CoverSamplesTheSmallerLeafAndTheFirstOnATie) {
  const double k = 0.36;
  const Spot flat = spot(0, 0, 0, 0.1);
  const Spot upright = spot(0.02, 0.01, kPi / 2, 0.1);
  const Spot barelySmaller = spot(0.02, 0.01, kPi / 2, 0.1 * (1 - 1e-12));
  // Equal sizes: the first is sampled and measured against the second.
  EXPECT_NE(cover(flat, upright, false, k), cover(upright, flat, false, k));
  EXPECT_NEAR(cover(upright, flat, false, k), cover(flat, barelySmaller, false, k), 1e-9);
  // A leaf on itself is fully covered; far apart, not at all.
  EXPECT_EQ(cover(flat, flat, false, k), 1.0);
  EXPECT_EQ(cover(flat, spot(1, 1, 0, 0.1), false, k), 0.0);
  // A tiny leaf counts by its centre alone when `small` is asked for.
  const Spot tiny = spot(0.04, 0, 0, 0.02);
  EXPECT_EQ(cover(flat, tiny, true, k), cover(tiny, flat, true, k));
  EXPECT_NE(cover(flat, tiny, true, k), cover(flat, tiny, false, k));
}

TEST(LeafMeasures, GapIsNineForLeavesTooFarApartToTouch) {
  const double k = 0.54;
  const Spot a = spot(0, 0, 0, 0.1);
  EXPECT_EQ(gap(a, spot(0.12, 0, 0, 0.1), 0.3, k), 9.0);  // 0.12 ≥ 0.55 × 0.2
  const double near = gap(a, spot(0.05, 0, 0, 0.1), 0.3, k);
  EXPECT_LT(near, 9.0);
  EXPECT_EQ(near, (1 - cover(a, spot(0.05, 0, 0, 0.1), true, k)) / (1 - 0.3));
  EXPECT_LT(gap(a, a, 0.05, k), 1.0);  // a leaf on itself overlaps
}

TEST(LeafMeasures, ApartIsSymmetricAndFavoursUnequalSizesAsCloser) {
  const double k = 0.54;
  const Point c1{0, 0};
  const Point c2{0.05, 0.02};
  EXPECT_EQ(apart(c1, 0.3, 0.1, c2, 1.2, 0.1, k), apart(c2, 1.2, 0.1, c1, 0.3, 0.1, k));
  // Sizes 0.05 and 0.1 have the mean of two 0.075 leaves but count 1.2 times
  // closer.
  EXPECT_NEAR(apart(c1, 0.3, 0.05, c2, 1.2, 0.1, k), apart(c1, 0.3, 0.075, c2, 1.2, 0.075, k) / 1.2, 1e-12);
  EXPECT_EQ(apart(c1, 0, 0.1, c1, 0, 0.1, k), 0.0);
}

TEST(LeafMeasures, GridClampsToItsBorderAndRepeatsBorderCells) {
  const double len = 0.07;
  struct Case {
    Point p;
    int cell;
  } cases[] = {
      {{0, 0}, 222},
      {{-10 * len - 0.5, -2 * len - 1}, 0},  // bottom-left corner
      {{10.5 * len, 0.01}, 10 * 22 + 222},    // beyond 10 leaf lengths: last column
      {{100, 100}, 461},
      {{-0.001, -0.001}, -22 - 1 + 222},
  };
  for (const auto& c : cases) EXPECT_EQ(LeafGrid::cellOf(c.p, len), c.cell) << c.p.x << "," << c.p.y;
  const auto around = LeafGrid::neighbourhood({50 * len, 5.5 * len}, len);
  // Columns 9, 10, 10: the last column is visited twice.
  EXPECT_EQ(around[3], around[6]);
  EXPECT_EQ(around[4], 10 * 22 + 5 + 222);
  EXPECT_EQ(around[0], 9 * 22 + 4 + 222);
}

TEST(LeafMeasures, LeafShownFromItsBirthAndTheFirstLeafBeforeItsBranch) {
  const TreeShape& s = TreeShape::of(QStringLiteral("abc"));
  const Leaf* first = nullptr;
  const Leaf* plain = nullptr;
  for (const Leaf& l : s.leaves) {
    if (l.first) first = &l;
    if (!l.tip && !plain && l.birth > 0.3) plain = &l;
  }
  ASSERT_TRUE(first && plain);

  const double g = plain->birth;
  const Pose p = s.pose(g, 0);
  ASSERT_GT(p.grown[plain->branch], 0);
  EXPECT_TRUE(s.leafIn(*plain, p, g, 0).has_value());
  Leaf later = *plain;
  later.birth = std::nextafter(g, 1.0);
  EXPECT_FALSE(s.leafIn(later, p, g, 0).has_value());
  EXPECT_TRUE(s.leafIn(later, p, g, 0, true).has_value());  // whole: no visibility test

  // At its birth the first leaf is out while its limb has not started.
  const Pose seedling = s.pose(first->birth, 0);
  ASSERT_EQ(seedling.grown[first->branch], 0.0);
  EXPECT_TRUE(s.leafIn(*first, seedling, first->birth, 0).has_value());
  Leaf notFirst = *first;
  notFirst.first = false;
  EXPECT_FALSE(s.leafIn(notFirst, seedling, first->birth, 0).has_value());
}

TEST(LeafMeasures, WholeLeavesMeasureAtFullSize) {
  const TreeShape& s = TreeShape::of(QStringLiteral("tafelboom"));
  const Pose p = s.pose(1.0, 1.0);
  for (const Leaf& l : s.elder) {
    const auto f = s.leafIn(l, p, 1.0, 1.0, true);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->length, s.leafLen * l.size);
    EXPECT_EQ(f->angle, l.angle + s.turnAt(l.branch, 1.0));
  }
}

}  // namespace
}  // namespace vamsu::app::tree
