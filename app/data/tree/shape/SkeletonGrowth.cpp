/*
 * Grows a random tree skeleton by recursion and then picks the parts that play a role later. grow
 * draws the tree's proportions, lets growBranch append branches, leaves and fruits, scales the
 * wood to a common size and links each side branch to its continuation. choose works on the
 * finished lists and fills the orders of ends and regrowth, the fallen leaves and the limbs for
 * nest and squirrel. All steps draw from one random_, so adding, dropping or reordering a draw
 * changes everything drawn after it.
 */
#include "app/data/tree/shape/SkeletonGrowth.h"

#include "app/data/tree/shape/TreeRandom.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

Leaf newLeaf(int branch, double along, double size, double phase, double angle) {
  Leaf leaf;
  leaf.branch = branch;
  leaf.along = along;
  leaf.size = size;
  leaf.phase = phase;
  leaf.angle = angle;
  return leaf;
}

}  // namespace

void SkeletonGrowth::grow() {
  spread_ = random_.r(0.42, 0.9);
  ratio_ = random_.r(0.64, 0.74);
  bend_ = random_.r(0.1, 0.26);
  lean_ = random_.r(0.04, 0.38);
  shape_.leafForm = static_cast<int>(random_.nextInt(3));
  shape_.leafLen = random_.r(0.064, 0.078);
  // The form changes the length only after the draw, so the number of draws is the same for every
  // form.
  if (shape_.leafForm == 2) shape_.leafLen *= 0.86;
  const double angle = kPi / 2 + random_.r(-0.09, 0.09);
  const double length = random_.r(0.3, 0.46);
  growBranch({0, 0}, angle, length, 0, 0.058, -1, -1, 0.0);
  shape_.limbCount = limbs_;
  // Only the wood is scaled. Leaves and fruits need no change, as they hold a share along their
  // branch, and leafLen keeps its drawn value.
  normalise();

  const int count = static_cast<int>(shape_.branches.size());
  shape_.tipChild.assign(count, -1);
  for (int i = 1; i < count; ++i) {
    // Children are appended after their parent, so the search can start at i + 1. The first of the
    // two tip branches wins; twigs, and the trunk, which the loop skips, keep −1.
    for (int k = i + 1; k < count; ++k) {
      if (shape_.branches[k].parent == i && shape_.branches[k].at >= 1) {
        shape_.tipChild[i] = k;
        break;
      }
    }
  }
}

// Appends one branch and, before its own leaves and fruits, everything that grows from it. Depth 0
// is the trunk, 1 the limbs, and depth 3 ends the recursion as twigs. A tree has 29 to 66
// branches: 1 + 4 + 8 + 16 at the least, 1 + 5 + 15 + 45 at the most.
void SkeletonGrowth::growBranch(Point origin, double angle, double length, int depth, double width, int limb,
                                int parent, double at) {
  const Point dir{std::cos(angle), std::sin(angle)};
  const Point normal{-std::sin(angle), std::cos(angle)};
  const Point end = origin + dir * length;
  // The sign makes the middle arch upwards on both sides: the normal points up at angle 0 and down
  // at angle π, where side is −1.
  const double side = angle >= kPi / 2 ? -1.0 : 1.0;
  double bendAmount = side * random_.r(0.4, 1.0) * bend_;
  bendAmount = bendAmount * (depth == 0 ? 0.35 : 1.0);

  double birth = 0.0;
  if (depth == 1) {
    birth = 0.1 + 0.06 * clampTo((at - 0.5) / 0.5, 0, 1);
  } else if (depth >= 2) {
    // A branch is born after its parent. A limb at 0.75 comes at 0.13, a branch from its tip at
    // 0.18 to 0.24, and a twig from that one's tip 0.1 to 0.16 later.
    double step = at >= 1 ? 0.1 : 0.14;
    if (depth == 2) step = step / 2;
    const double base = shape_.branches[parent].birth + step;
    birth = base + random_.r(0, 0.06);
  }
  // Caps the span so that every branch is full-grown at growth 1 at the latest.
  const double span = minOf(TreeShape::lengthFactor[depth], 1 - birth);
  const Point via = (origin + dir * (length * 0.5)) + normal * (bendAmount * length);
  const double phase = random_.r(0, 6.28);

  // The branch is reached by index from here on, because the recursive calls append to the same
  // vector and may move its elements.
  const int index = static_cast<int>(shape_.branches.size());
  Branch branch;
  branch.from = origin;
  branch.via = via;
  branch.to = end;
  branch.depth = depth;
  branch.limb = limb;
  branch.parent = parent;
  branch.at = at;
  branch.phase = phase;
  branch.width = width;
  branch.tipWidth = 0.58 * width;
  branch.birth = birth;
  branch.span = span;
  branch.twig = true;
  shape_.branches.push_back(branch);

  if (depth == 0) {
    shape_.branches[index].twig = false;
    const int n = static_cast<int>(random_.nextInt(2)) + 2;
    double s = random_.nextBool() ? 1.0 : -1.0;
    for (int i = 0; i < n; ++i) {
      // Each limb has its own stretch of the trunk: with n = 2 they sit at 0.5 to 0.62 and 0.7 to
      // 0.82. None comes near 1, which marks a branch that grows from the tip.
      const double a = ((i + random_.r(0, 0.6)) * 0.4) / n + 0.5;
      const Point o = shape_.branches[index].pointAt(a);
      double theta = angle + s * spread_ * random_.r(0.9, 1.25);
      theta = leaned(theta);
      const double len = (ratio_ * length) * random_.r(0.75, 0.98);
      const double w = ((1 - a * 0.42) * width) * 0.66;
      growBranch(o, theta, len, 1, w, limbs_++, index, a);
      s = -s;
    }
    for (const double sign : {1.0, -1.0}) {
      double theta = angle + sign * (spread_ * random_.r(0.35, 0.6));
      theta = leaned(theta);
      const double len = (ratio_ * length) * random_.r(0.8, 1.0);
      growBranch(end, theta, len, 1, width * 0.5, limbs_++, index, 1.0);
    }
    // The trunk ends here and so bears no leaves or fruits of its own.
    return;
  }

  if (depth <= 2) {
    shape_.branches[index].twig = false;
    for (const double sign : {1.0, -1.0}) {
      double theta = angle + sign * (spread_ * random_.r(0.45, 0.9));
      theta = leaned(theta);
      const double len = (ratio_ * length) * random_.r(0.85, 1.05);
      growBranch(end, theta, len, depth + 1, width * 0.55, limb, index, 1.0);
    }
    // Drawn whether or not a third branch follows; the further draws happen only for the 55% that
    // get one.
    const double q = random_.nextDouble();
    if (q < 0.55) {
      const double a = random_.r(0.4, 0.65);
      const Point o = shape_.branches[index].pointAt(a);
      const double s = random_.nextBool() ? 1.0 : -1.0;
      double theta = angle + s * spread_ * random_.r(0.8, 1.1);
      theta = leaned(theta);
      const double len = (ratio_ * length) * random_.r(0.6, 0.8);
      growBranch(o, theta, len, depth + 1, width * 0.48, limb, index, a);
    }
  }

  const bool twig = shape_.branches[index].twig;
  double s = random_.nextBool() ? 1.0 : -1.0;
  static const std::vector<double> twigAlongs{0.45, 0.75};
  static const std::vector<double> limbAlongs{0.45, 0.7, 0.9};
  static const std::vector<double> branchAlongs{0.5, 0.85};
  const std::vector<double>& alongs = twig ? twigAlongs : (depth == 1 ? limbAlongs : branchAlongs);
  for (const double along : alongs) {
    const double leafAngle = angle + s * random_.r(0.7, 1.15);
    const double size = random_.r(0.8, 1.0);
    random_.nextInt(3);  // drawn and dropped: every leaf record takes it
    const double phase2 = random_.r(0, 6.28);
    shape_.leaves.push_back(newLeaf(index, along, size, phase2, leafAngle));
    s = -s;
  }
  if (twig) {
    // Three leaves fan out from the twig's end, the middle one the largest; with the two along its
    // sides a twig has five.
    for (const double off : {-0.62, 0.0, 0.62}) {
      const double leafAngle = (angle + off) + random_.r(-0.14, 0.14);
      const double size = off == 0 ? random_.r(1.0, 1.15) : random_.r(0.85, 1.0);
      random_.nextInt(3);
      const double phase2 = random_.r(0, 6.28);
      shape_.leaves.push_back(newLeaf(index, 1.0, size, phase2, leafAngle));
    }
  }
  for (int i = 0; i < 3; ++i) {
    const double along = random_.r(0.25, 1.0);
    const double sign = random_.nextInt(2) == 0 ? 1.0 : -1.0;
    const double fruitAngle = angle + sign * random_.r(0.5, 1.3);
    const double size = random_.r(0.6, 0.78);
    random_.nextInt(3);
    const double phase2 = random_.r(0, 6.28);
    shape_.fruits.push_back(newLeaf(index, along, size, phase2, fruitAngle));
  }
}

// The crown fits in about one unit of height and of width.
void SkeletonGrowth::normalise() {
  double hMax = 0;
  double wMax = 0;
  for (const Branch& b : shape_.branches) {
    for (const Point p : {b.to, b.pointAt(0.5)}) {
      hMax = maxOf(hMax, p.y);
      wMax = maxOf(wMax, std::fabs(p.x));
    }
  }
  // The tighter of height and half width decides, with a leaf's length as margin. hMax = 1.2, wMax
  // = 0.6 and leafLen = 0.07 allow 0.787 and 0.746, so s is 0.746. A small tree is enlarged the
  // same way.
  const double s = minOf(1.0 / (hMax + shape_.leafLen), 0.5 / (wMax + shape_.leafLen));
  for (Branch& b : shape_.branches) {
    b.from = b.from * s;
    b.via = b.via * s;
    b.to = b.to * s;
    b.width *= s;
    b.tipWidth *= s;
  }
}

std::vector<double> SkeletonGrowth::leafJitter() {
  // Drawn for fruits as well, though only the leaves' values are used.
  std::vector<double> jitter;
  jitter.reserve(shape_.leaves.size() + shape_.fruits.size());
  for (std::size_t i = 0; i < shape_.leaves.size() + shape_.fruits.size(); ++i) jitter.push_back(random_.r(0, 0.03));
  jitter.resize(shape_.leaves.size());
  return jitter;
}

void SkeletonGrowth::choose(std::int64_t seed) {
  const int count = static_cast<int>(shape_.branches.size());
  shuffle(shape_.fruits, random_);

  std::vector<int> twigs;
  for (int i = 0; i < count; ++i) {
    if (shape_.branches[i].twig) twigs.push_back(i);
  }
  // Shuffled before the cut twigs are left out, so that cutting does not change the list being
  // shuffled.
  shuffle(twigs, random_);
  for (const int i : twigs) {
    if (!shape_.branches[i].cut) shape_.ends.push_back(i);
  }
  std::vector<int> forks;
  for (int i = 0; i < count; ++i) {
    if (shape_.branches[i].depth == 2 && !shape_.branches[i].twig) forks.push_back(i);
  }
  // The phases were drawn during growth, so this order varies from tree to tree without a new
  // draw.
  sortList(forks, [&](int a, int b) { return compareDoubles(shape_.branches[a].phase, shape_.branches[b].phase); });
  shape_.ends.insert(shape_.ends.end(), forks.begin(), forks.end());

  const int leafCount = static_cast<int>(shape_.leaves.size());
  shape_.regrow.resize(leafCount);
  for (int i = 0; i < leafCount; ++i) shape_.regrow[i] = i;
  shuffle(shape_.regrow, random_);
  // Remembers the shuffled order for the sort below, which puts tip leaves first and otherwise
  // keeps that order. With regrow 2, 0, 1 and only leaf 1 at a tip, the result is 1, 2, 0. Tip
  // flags must be final by now.
  std::vector<int> position(leafCount);
  for (int p = 0; p < leafCount; ++p) position[shape_.regrow[p]] = p;
  sortList(shape_.regrow, [&](int a, int b) {
    if (shape_.leaves[a].tip != shape_.leaves[b].tip) return shape_.leaves[a].tip ? -1 : 1;
    return position[a] < position[b] ? -1 : (position[a] > position[b] ? 1 : 0);
  });

  for (int i = 0; i < 4; ++i) {
    const double x = random_.r(-0.24, 0.24);
    const std::uint32_t k = random_.nextInt(2);
    const double angle = k != 0 ? random_.r(-0.2, 0.2) + kPi : random_.r(-0.2, 0.2);
    shape_.fallen.push_back({x, angle});
  }

  std::vector<int> tipLimbs;
  std::vector<int> sideLimbs;
  for (int i = 0; i < count; ++i) {
    if (shape_.branches[i].depth != 1) continue;
    (shape_.branches[i].at >= 1 ? tipLimbs : sideLimbs).push_back(i);
  }
  // The seed picks the limb without a draw: with two tip limbs, seed 7 takes the second.
  shape_.nestFork = tipLimbs.empty() ? 0 : tipLimbs[static_cast<std::size_t>(seed % std::int64_t(tipLimbs.size()))];
  sortList(sideLimbs, [&](int a, int b) { return compareDoubles(shape_.branches[a].at, shape_.branches[b].at); });
  // The lowest side limb is preferred, then a tip limb, and the trunk's index 0 if there are no
  // limbs.
  shape_.squirrelLimb = !sideLimbs.empty() ? sideLimbs.front() : (!tipLimbs.empty() ? tipLimbs.front() : 0);
}

}  // namespace vamsu::app::tree
