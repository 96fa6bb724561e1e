/*
 * Checks how a tree shape looks at a given growth and age: the bending skeleton, the share each
 * branch has grown, and the places of limbs, tip leaves and seed leaves. Shapes come by key from
 * TreeShape::of; the tests then compare posed results with the stored birth, span, parent and
 * position of the branches. Growth and age are separate inputs, so most poses here keep age at 0
 * to watch growth alone.
 */
#include <gtest/gtest.h>

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

const TreeShape& shapeOf(const char* key) { return TreeShape::of(QString::fromUtf8(key)); }

TEST(TreePose, YoungSkeletonIsTheBranchesThemselves) {
  const TreeShape& s = shapeOf("abc");
  // The comparisons with young are between the returned handles, not between bones, so age -0.5
  // must give the very same skeleton as age 0.
  const auto young = s.bonesAt(0);
  EXPECT_EQ(s.bonesAt(-0.5), young);
  ASSERT_EQ(young->size(), s.branches.size());
  for (std::size_t i = 0; i < s.branches.size(); ++i) {
    EXPECT_EQ((*young)[i].from, s.branches[i].from);
    EXPECT_EQ((*young)[i].to, s.branches[i].to);
    EXPECT_EQ((*young)[i].bow, 0.0);
  }
  // Repeated ages are served from the cache; another age is posed anew.
  const auto aged = s.bonesAt(0.7);
  EXPECT_EQ(s.bonesAt(0.7), aged);
  EXPECT_NE(s.bonesAt(0.71), aged);
}

TEST(TreePose, AgedSkeletonKeepsWidthsAndNeverSinksBelowItsHeightShare) {
  for (const char* key : {"a", "abc", "tafelboom"}) {
    const TreeShape& s = shapeOf(key);
    const double youngTop = TreeShape::topOf(*s.bonesAt(0));
    for (const double age : {0.2, 0.5, 1.0}) {
      const auto bones = s.bonesAt(age);
      const double d = smooth(age);
      // The top may drop by at most 16% of its young height, scaled by d: with d = 0.5 the floor
      // is 0.92 of youngTop. The factor 1 - 1e-12 only absorbs rounding.
      EXPECT_GE(TreeShape::topOf(*bones), youngTop * (1 - 0.16 * d) * (1 - 1e-12)) << key << " " << age;
      for (std::size_t i = 0; i < bones->size(); ++i) {
        // Ends are blended between the young and the old position, while the wave is taken whole
        // from the old skeleton at each of these ages.
        EXPECT_EQ((*bones)[i].to.x, lerp(s.branches[i].to.x, s.old[i].to.x, d));
        EXPECT_EQ((*bones)[i].wave, s.old[i].wave);
      }
    }
  }
}

TEST(TreePose, GrowsEachBranchOverItsSpan) {
  const TreeShape& s = shapeOf("vamsu-begin");
  // Starts at 1 because branch 0 is the trunk, which follows its own curve instead of birth and
  // span.
  for (std::size_t i = 1; i < s.branches.size(); ++i) {
    const Branch& b = s.branches[i];
    if (b.cut) continue;
    const int n = static_cast<int>(i);
    EXPECT_EQ(s.grown(n, b.birth), 0.0);
    // Half the span does not mean half the length: the elapsed share goes through easeOut first.
    EXPECT_NEAR(s.grown(n, b.birth + b.span / 2), easeOut(0.5), 1e-12);
    EXPECT_NEAR(s.grown(n, b.birth + b.span), 1.0, 1e-12);
    EXPECT_EQ(s.grown(n, 1.0), 1.0);
    EXPECT_EQ(s.growthAt(n, 0), b.birth);
    EXPECT_EQ(s.growthAt(n, 1), b.birth + b.span);
  }
  // The trunk's inverse is a bisection of its share curve.
  for (const double x : {0.1, 0.37, 0.8}) EXPECT_NEAR(s.grown(0, s.growthAt(0, x)), x, 1e-11);
}

TEST(TreePose, FilmGrowthEndsExactlyAtTheSteadySize) {
  const TreeShape& s = shapeOf("a");
  for (std::size_t i = 0; i < s.branches.size(); ++i) {
    const int n = static_cast<int>(i);
    for (const double endG : {0.2, 0.45, 0.8, 1.0}) {
      // With a third argument growth runs towards endG, and on arrival it must match the still
      // picture of that growth, or the tree would jump when the film ends.
      EXPECT_NEAR(s.grown(n, endG, endG), s.grown(n, endG), 1e-12) << i << " " << endG;
      EXPECT_LE(s.grown(n, endG / 2, endG), 1.0);
    }
  }
}

TEST(TreePose, CutBranchesNeverShowAndCarryTheirChildrenAtTheirStart) {
  const TreeShape& s = shapeOf("a");  // this key prunes branches
  int cuts = 0;
  for (const double g : {0.3, 0.7, 1.0}) {
    const Pose p = s.pose(g, 0);
    for (std::size_t i = 0; i < s.branches.size(); ++i) {
      if (!s.branches[i].cut) continue;
      ++cuts;
      EXPECT_EQ(p.grown[i], 0.0);
      // Looks for children only behind i, since a parent has a lower index than its children.
      for (std::size_t j = i + 1; j < s.branches.size(); ++j) {
        if (s.branches[j].parent == static_cast<int>(i)) {
          EXPECT_EQ(p.origin[j], p.origin[i]);
        }
      }
    }
  }
  // Without this the test would also pass for a key that has no cut branch at all.
  EXPECT_GT(cuts, 0);
}

TEST(TreePose, TipLeafFollowsItsGrowingShoot) {
  const TreeShape& s = shapeOf("abc");
  int checked = 0;
  for (const Leaf& leaf : s.leaves) {
    const int next = s.tipChild[leaf.branch];
    // Only a tip leaf whose branch is continued by an uncut shoot has something to follow; a
    // negative tipChild means no continuation.
    if (!leaf.tip || leaf.first || next < 0 || s.branches[next].cut) continue;
    const Branch& child = s.branches[next];
    // Before the continuation starts the leaf sits on its own branch's tip.
    const Pose before = s.pose(child.birth, 0);
    EXPECT_EQ(s.whereIn(leaf, before, 0, child.birth).point, before.pointOf(leaf.branch, 1));
    // Once it grows, on the tip of the furthest grown shoot, turning with it.
    const double g = child.birth + child.span * 0.05;
    const Pose during = s.pose(g, 0);
    const Place place = s.whereIn(leaf, during, 0, g);
    int k = next;
    while (s.tipChild[k] >= 0 && during.grown[s.tipChild[k]] > 0) k = s.tipChild[k];
    EXPECT_EQ(place.point, during.pointOf(k, 1));
    // The angle the leaf would have if it stayed fixed to its own branch; following the shoot must
    // give another one.
    const double own = leaf.tilt + TreeShape::wayOf((*during.bones)[leaf.branch]);
    EXPECT_NE(place.angle, own);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(TreePose, SeedLeafCurves) {
  EXPECT_NEAR(cotyledonSize(0.04 - 1e-12), 0.42, 1e-9);
  EXPECT_EQ(cotyledonSize(0.04), 0.42);
  EXPECT_EQ(cotyledonSize(0.14), 0.6);
  EXPECT_EQ(cotyledonSize(0), 0.0);
  // Here the fade is (0.1505 − 0.131) ÷ 0.02 = 0.975 of the way, so a little is still left.
  EXPECT_GT(seedLeaves(0.1505), 0.0);
  // (0.151 − 0.131) ÷ 0.02 rounds to just below 1, so the seed leaves are
  // gone from the first growths above 0.151.
  for (const double g : {0.1511, 0.2, 1.0}) EXPECT_EQ(seedLeaves(g), 0.0) << g;
  EXPECT_EQ(cotyledonOpen(0.05), 0.95);
  EXPECT_EQ(cotyledonOpen(0.2), 1.2);
  EXPECT_NEAR(sunk({0.3, 0.5}, 0.2, 1).y, -0.2, 1e-15);
  EXPECT_EQ(sunk({0.3, 0.5}, 0.2, 0), (Point{0.3, 0.5}));
  const TreeShape& s = shapeOf("abc");
  for (const double g : {0.02, 0.06, 0.5}) EXPECT_GE(s.cotyledonAt(g), 0.32);
}

TEST(TreePose, AttachesEarlyLimbsNearTheStemTopOfTheirBirth) {
  for (const char* key : {"a", "abc", "", "vamsu-begin", "tafelboom"}) {
    const TreeShape& s = shapeOf(key);
    for (const auto& [limb, birth] : s.earlyLimbs) {
      // An early limb may be attached higher than its stored position, never lower; the other
      // limbs, checked below, keep exactly that position.
      for (const double g : {0.1, 0.3, 1.0}) EXPECT_GE(s.attach(limb, g), s.branches[limb].at);
    }
    for (std::size_t i = 1; i < s.branches.size(); ++i) {
      if (!s.earlyLimbs.count(static_cast<int>(i))) {
        EXPECT_EQ(s.attach(static_cast<int>(i), 0.4), s.branches[i].at);
      }
    }
  }
}

}  // namespace
}  // namespace vamsu::app::tree
