/*
 * Turns a growth and an age into geometry in two separate steps. Growth becomes a share of length
 * in grown, age blends the young bones into the old ones in bonesAt, and pose joins both by
 * hanging a branch on its parent. leafIn then reads a leaf's centre, angle and length from a pose,
 * which has to be made for the same g and age that leafIn is given. Seed leaves have free
 * functions of their own with fixed growth thresholds. The bones of the last age asked for are
 * kept in the shape and shared with the poses.
 */
#include "app/data/tree/shape/TreeShape.h"

// What a shape looks like at a growth g and an age: how far each branch has
// grown, where it sits and bends, where each leaf and seed leaf is.
namespace vamsu::app::tree {

double trunk(double x) { return x + smooth((x - 0.05) / 0.4) * 0.25 * (1 - x); }

double TreeShape::grown(int branch, double g, std::optional<double> endG) const {
  const Branch& b = branches[branch];
  if (b.cut) return 0.0;
  double f = (g - b.birth) / b.span;
  if (b.depth == 0) {
    double v = 0.0;
    // v is no longer than the time left until endG, so the trunk has reached full size by then.
    if (endG) v = minOf(clamp01((*endG - b.birth) / b.span - 1), 0.15);
    // A parabola replaces the sharp stop at f = 1: with v = 0.15, f = 1 gives 0.9625 and f = 1.15
    // gives exactly 1. With v = 0 the inner test sets f to 1 before anything is divided by v.
    if (f > 1 - v) {
      if (f >= 1 + v) {
        f = 1;
      } else {
        const double over = f - 1 + v;
        f = f - over * over / (4 * v);
      }
    }
    return trunk(clamp01(f));
  }
  if (!endG) return easeOut(clamp01(f));
  // A film's branch follows the polynomial ease and ends exactly at the size
  // E(G) the steady tree shows at endG.
  const double G = clamp01((*endG - b.birth) / b.span);
  const double r = 1 - G;
  const double l = r * r * r;
  // G is 0 for a branch not yet born at endG; it stays at nothing and the division below is never
  // reached.
  if (1 - l <= 0) return 0.0;
  const double rest = 1 - clamp01(f);
  return minOf((1 - rest * rest * rest) * easeOut(G) / (1 - l), 1);
}

// The way back from a size share x to the growth at which a branch has it, for a steady tree
// without endG. Side branches invert the cubic ease directly: x = 0.875 gives birth plus half the
// span. The trunk's curve is bisected instead, which relies on it rising throughout; x must lie in
// 0 to 1.
double TreeShape::growthAt(int branch, double x) const {
  const Branch& b = branches[branch];
  if (b.depth > 0) return b.birth + b.span * (1 - std::pow(1 - x, 1.0 / 3));
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    if (x <= trunk(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return b.birth + b.span * ((lo + hi) / 2);
}

double TreeShape::stemShare(double a, double g) const {
  const double t = grown(0, g);
  if (t <= 0) return 1.0;
  return minOf(grown(0, a) / t, 1);
}

// An early limb starts near the tip of the young stem and slides down as the stem outgrows it, but
// never below its final place b.at. c keeps it 0.3 leaf lengths under the tip, at most 0.3 of the
// stem.
double TreeShape::attach(int i, double g) const {
  const Branch& b = branches[i];
  if (b.parent == 0) {
    const auto early = earlyLimbs.find(i);
    if (early != earlyLimbs.end()) {
      const double q = stemShare(early->second, g);
      const double T = grown(0, g) * stemLength_;
      const double c = T > 0 ? minOf(leafLen * 0.3 / T, 0.3) : 0.0;
      return maxOf(b.at, std::pow(q, 0.75) - c);
    }
  }
  return b.at;
}

double TreeShape::turnAt(int i, double age) const {
  if (age <= 0) return 0.0;
  return turns[i] * smooth(clamp01(age));
}

double TreeShape::topOf(const std::vector<Bone>& bones) {
  double top = 0.0;
  for (const Bone& b : bones) {
    top = maxOf(top, b.to.y);
    top = maxOf(top, b.pointAt(0.5).y);
  }
  return top;
}

std::shared_ptr<const std::vector<Bone>> TreeShape::bonesAt(double age) const {
  if (age <= 0) return youngBones_;
  // Exact comparison is enough, as it only spares a rebuild when the same age is asked for again.
  if (bonesAge_ && *bonesAge_ == age) return bonesCache_;
  const double d = smooth(clamp01(age));
  auto bones = std::make_shared<std::vector<Bone>>();
  bones->reserve(branches.size());
  for (std::size_t i = 0; i < branches.size(); ++i) {
    const Branch& y = branches[i];
    const Bone& o = old[i];
    Bone b;
    b.from = {lerp(y.from.x, o.from.x, d), lerp(y.from.y, o.from.y, d)};
    b.via = {lerp(y.via.x, o.via.x, d), lerp(y.via.y, o.via.y, d)};
    b.to = {lerp(y.to.x, o.to.x, d), lerp(y.to.y, o.to.y, d)};
    b.bow = o.bow * d;
    b.wave = o.wave;
    bones->push_back(b);
  }
  // Lift an aged tree that came out lower than (1 − 0.16 d) of its young
  // height; only heights stretch.
  const double e = topOf(*youngBones_) * (1 - 0.16 * d) / topOf(*bones);
  // Fully aged, the floor is 0.84 of the young height: a young top of 1.0 and a blended top of 0.7
  // give e = 1.2.
  if (e > 1) {
    for (Bone& b : *bones) {
      b.from.y *= e;
      b.via.y *= e;
      b.to.y *= e;
    }
  }
  bonesAge_ = age;
  bonesCache_ = std::move(bones);
  return bonesCache_;
}

Pose TreeShape::pose(double g, double age, std::optional<double> endG) const {
  Pose p;
  p.bones = bonesAt(age);
  const std::size_t n = branches.size();
  p.grown.resize(n);
  p.origin.resize(n);
  const std::vector<Bone>& bones = *p.bones;
  // Parents have to stand before their children in branches, since origin[q] and grown[q] are read
  // here already finished.
  for (std::size_t i = 0; i < n; ++i) {
    p.grown[i] = grown(static_cast<int>(i), g, endG);
    if (i == 0) {
      p.origin[i] = {0, 0};
    } else {
      const int q = branches[i].parent;
      p.origin[i] = p.origin[q] + (bones[q].pointAt(attach(static_cast<int>(i), g)) - bones[q].from) * p.grown[q];
    }
  }
  return p;
}

double TreeShape::upright(const Leaf& leaf, double g) const {
  if (!leaf.first) return 0.0;
  return 1 - smooth(grown(leaf.branch, g) / 0.4);
}

double TreeShape::wayOf(const Bone& bone) { return std::atan2(bone.to.y - bone.via.y, bone.to.x - bone.via.x); }

Place TreeShape::whereIn(const Leaf& leaf, const Pose& pose, double rot, double g) const {
  const std::vector<Bone>& bones = *pose.bones;
  return where(
      leaf, pose.grown, [&](int i, double t) { return pose.pointOf(i, t); },
      [&](int i) { return wayOf(bones[i]); }, rot, g);
}

double TreeShape::leafScale(double g) { return 0.75 + 0.25 * smooth((g - 0.2) / 0.4); }

double TreeShape::ownSize(const Leaf& leaf, double a, double g) const {
  if (!leaf.tip) return 0.3 + 0.7 * smooth(a / 0.9);
  // A tip leaf follows its shoot, faster with a larger reach: reach 1 and a = 0.45 give r = 0.5,
  // eased to 0.75.
  double r = minOf(reach_[leaf.branch] * a / 0.9, 1);
  r = r * (2 - r);
  if (!leaf.first) return r;
  // The first leaf grows with the stem above the seed leaves, not only with
  // its own shoot.
  const double q = maxOf(a / 0.7, grown(0, g) * stemLength_ * (1 - cotyledonAt(g)) / leafLen / 0.8);
  return maxOf(r, 0.2 + 0.8 * smooth(q));
}

double TreeShape::leafSizeAt(const Leaf& leaf, double a, double g) const {
  return leafScale(g) * ownSize(leaf, a, g);
}

double cotyledonSize(double g) {
  if (g <= 0) return 0.0;
  if (g < 0.04) return g * 0.42 / 0.04;
  return 0.42 + 0.18 * smooth((g - 0.04) / 0.1);
}

double gone(double g) { return clamp01((g - 0.131) / 0.02); }

double seedLeaves(double g, std::optional<double> goneShare) {
  // A caller may pass its own share gone, which then replaces the one derived from g.
  const double b = goneShare ? *goneShare : gone(g);
  if (b >= 1) return 0.0;
  return (1 - 0.6 * smooth(b)) * cotyledonSize(g);
}

double cotyledonOpen(double g) {
  const double b = (g - 0.055) / 0.06;
  if (b <= 0) return 0.95;
  if (b >= 1) return 1.2;
  return 0.95 + 0.25 * smooth(b);
}

double cotyledonFold(double g, double goneShare) {
  // Added to the opening angle, this brings it to 0.55 once goneShare reaches 0.6; from 1.2 that
  // is a fold of −0.65.
  return (0.55 - cotyledonOpen(g)) * smooth((goneShare - 0.1) / 0.5);
}

double TreeShape::cotyledonAt(double g) const { return maxOf(stemShare(0.055, g), 0.32); }

Point sunk(Point p, double depth, double amount) {
  if (amount <= 0) return p;
  // amount 1 puts the point at −depth whatever its height; y = 0.2, depth 0.1 and amount 0.5 give
  // 0.05.
  return {p.x, p.y - (p.y + depth) * amount};
}

std::optional<Footprint> TreeShape::leafIn(const Leaf& leaf, const Pose& pose, double g, double age,
                                           bool whole) const {
  const double grownShare = pose.grown[leaf.branch];
  if (!whole) {
    if (g < leaf.birth) return std::nullopt;
    // The first leaf may show before its shoot has any length, because ownSize gives it a size
    // from the stem.
    if (!leaf.first && grownShare <= 0) return std::nullopt;
  }
  const double f = whole ? 1.0 : leafSizeAt(leaf, grownShare, g);
  const double len = leafLen * leaf.size * f;
  Place place;
  if (leaf.tip) {
    place = whereIn(leaf, pose, turnAt(leaf.branch, age), g);
  } else {
    place = {pose.pointOf(leaf.branch, leaf.along), leaf.angle + turnAt(leaf.branch, age)};
  }
  const Point centre = place.point + Point{std::cos(place.angle), std::sin(place.angle)} * (len / 2);
  return Footprint{centre, place.angle, len};
}

}  // namespace vamsu::app::tree
