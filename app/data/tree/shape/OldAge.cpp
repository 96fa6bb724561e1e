/*
 * Derives an aged skeleton from the young one, strews leaves and marks of old wood over it, and
 * later drops the strewn leaves that would crowd others. grow takes the branches in list order, so
 * a parent has to stand before its children. Each draw moves the shared generator on: adding,
 * removing or reordering one changes what is drawn after it. thin reads the final leaves and the
 * cut marks and therefore has to follow leaf placement.
 */
#include "app/data/tree/shape/OldAge.h"

#include "app/data/tree/shape/TreeRandom.h"
#include "app/data/tree/shape/TreeShape.h"

// Old age: the pose the skeleton takes on at age 1, the elder leaves that fill
// the old crown and the features of old wood (knots, stubs, roots, creeping
// lines, a hollow).
namespace vamsu::app::tree {
namespace {

double wide(const std::vector<Bone>& bones) {
  double w = 0.0;
  for (const Bone& b : bones) {
    w = maxOf(w, std::fabs(b.to.x));
    w = maxOf(w, std::fabs(b.pointAt(0.5).x));
  }
  return w;
}

Leaf elderLeaf(int branch, double along, double angle, double size, double birth, double phase, double light) {
  Leaf leaf;
  leaf.branch = branch;
  leaf.along = along;
  leaf.angle = angle;
  leaf.size = size;
  leaf.birth = birth;
  leaf.phase = phase;
  leaf.light = light;
  return leaf;
}

}  // namespace

void OldAge::grow(TreeRandom& random) {
  const std::shared_ptr<const std::vector<Bone>> youngBones = shape_.bonesAt(0);
  const double swaySign = random.nextBool() ? 1.0 : -1.0;
  const double sway = swaySign * random.r(0.08, 0.13);

  std::vector<Bone> aged;
  aged.reserve(shape_.branches.size());
  for (const Branch& y : shape_.branches) {
    const Point d = y.to - y.from;
    const double a = std::atan2(d.y, d.x);
    const double len = std::sqrt(d.x * d.x + d.y * d.y);
    // How far the young control point lies off the chord's middle, along the
    // left normal.
    const double bend = (y.via.x - (y.from.x + d.x * 0.5)) * (-std::sin(a)) +
                        (y.via.y - (y.from.y + d.y * 0.5)) * std::cos(a);
    const double side = std::cos(a) >= 0 ? 1.0 : -1.0;

    double turnBy = 0.0;
    double factor = 0.0;
    double offset = 0.0;
    double o = 0.0;
    switch (y.depth) {
      case 0:
        turnBy = sway;
        factor = 0.86;
        // The bulge goes to the side of the lean: on an upright trunk a positive turn and a
        // positive offset both point left.
        offset = bend + (swaySign > 0 ? 0.06 : -0.06) * len;
        o = 0.035;
        break;
      case 1: {
        const bool onTip = y.at >= 1;
        const double k = onTip ? 0.46 : 0.62;
        const double f = onTip ? 1.1 : 1.32;
        // Turns a limb further the way it already leans: 0.5 rad off upright with k = 0.62 adds
        // 0.31 rad before the random part.
        turnBy = (a - kPi / 2) * k + random.r(-0.08, 0.08);
        factor = f * random.r(0.92, 1.08);
        // The left normal points up for a limb leaning right and down for one leaning left; side
        // evens this out, so the middle is pulled below the chord either way.
        offset = bend * 0.3 - (side * 0.16) * len;
        o = 0.09;
        break;
      }
      case 2:
        turnBy = (a - kPi / 2) * 0.3 + random.r(-0.12, 0.12);
        factor = random.r(0.9, 1.18);
        offset = bend * 1.3;
        o = 0.06;
        break;
      default:
        turnBy = (a - kPi / 2) * 0.22 + random.r(-0.12, 0.12);
        factor = random.r(0.86, 1.14);
        offset = bend * 1.25;
        o = 0.0;
        break;
    }
    // Never more than 1.42 rad from upright.
    const double theta = clampTo((a + turnBy) - kPi / 2, -1.42, 1.42) + kPi / 2;
    const double L = len * factor;
    // The trunk keeps its foot; other branches start on the parent's aged bone while it is still
    // unscaled, and the whole skeleton is fitted in one go afterwards.
    const Point start = y.depth == 0 ? y.from : aged[y.parent].pointAt(y.at);
    // Drawn even where o is 0 and the bow comes to nothing; leaving them out would shift the draws
    // that follow.
    const double q = random.r(0.7, 1.2);
    const std::uint32_t m = random.nextInt(2);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    Bone bone;
    bone.from = start;
    bone.via = {(c * (L * 0.5) + start.x) + (-s) * offset, ((L * 0.5) * s + start.y) + offset * c};
    bone.to = {start.x + c * L, start.y + s * L};
    bone.wave = random.r(0, 6.28);
    bone.bow = ((o * L) * q) * (m == 0 ? 1.0 : -1.0);
    aged.push_back(bone);
  }

  // 84 % as tall as the young tree, at most 1.4 times as wide and within
  // 0.5 − leafLen of the axis, never stretched more sideways than upward.
  const double sy = (TreeShape::topOf(*youngBones) * 0.84) / TreeShape::topOf(aged);
  // With sy = 0.7, leafLen 0.1, a young width of 0.2 and an aged width of 0.5 this gives min(0.4,
  // 0.28) ÷ 0.5 = 0.56, which is below sy and is used.
  const double sx = minOf(sy, minOf(0.5 - shape_.leafLen, wide(*youngBones) * 1.4) / wide(aged));
  for (Bone& b : aged) {
    b.from = {b.from.x * sx, b.from.y * sy};
    b.via = {b.via.x * sx, b.via.y * sy};
    b.to = {b.to.x * sx, b.to.y * sy};
    // The bow is a length and has to shrink with the skeleton; wave stays as drawn.
    b.bow *= sx;
  }
  shape_.old = std::move(aged);
  shape_.turns.resize(shape_.branches.size());
  for (std::size_t i = 0; i < shape_.branches.size(); ++i) {
    // Read after the fit, because unequal sx and sy change a bone's direction.
    shape_.turns[i] = turn(shape_.old[i].dir() - shape_.branches[i].dir());
  }

  for (std::size_t i = 0; i < shape_.branches.size(); ++i) {
    const Branch& b = shape_.branches[i];
    if (b.depth < 1) continue;
    const int index = static_cast<int>(i);
    // Depths 1, 2 and 3 give level 0, 0.5 and 1 and base 0.04, 0.25 and 0.46, so leaves on outer
    // branches tend to be born later.
    const double level = (b.depth - 1) / 2.0;
    const double base = level * 0.42 + 0.04;
    const double c = b.dir();
    const int n = b.twig ? 4 : 2;
    for (int j = 0; j < n; ++j) {
      // The first two leaves stand to either side of the branch; a twig's other two sit near its
      // end, point roughly forward and get more light.
      const bool extra = b.twig && j >= 2;
      const double along = extra ? random.r(0.86, 1.0) : (b.depth == 1 ? random.r(0.8, 0.98) : random.r(0.55, 0.95));
      const double angle = extra ? c + random.r(-0.8, 0.8) : c + (j % 2 == 0 ? 1.0 : -1.0) * random.r(0.55, 1.2);
      const double size = random.r(0.78, 1.02);
      const double birth = clampTo(random.r(0, 0.34) + base, 0, 0.88);
      // The result is not used, but the draw still moves the generator on, so later values depend
      // on it.
      random.nextInt(3);
      const double phase = random.r(0, 6.28);
      shape_.elder.push_back(elderLeaf(index, along, angle, size, birth, phase, extra ? 0.6 : 0.0));
    }
    if (b.twig) {
      for (int j = 0; j < 5; ++j) {
        const double along = random.r(0.62, 1.0);
        const double angle = c + random.r(-1.9, 1.9);
        const double size = random.r(0.8, 1.05);
        const double birth = clampTo(random.r(0, 0.25) + (level * 0.4 + 0.3), 0, 0.9);
        random.nextInt(3);
        const double phase = random.r(0, 6.28);
        shape_.elder.push_back(elderLeaf(index, along, angle, size, birth, phase, 0.4));
      }
    }
  }

  std::vector<int> sides;
  for (std::size_t i = 0; i < shape_.branches.size(); ++i) {
    if (shape_.branches[i].depth == 1 && shape_.branches[i].at < 1) sides.push_back(static_cast<int>(i));
  }
  // After the shuffle the first two side limbs get knots and the last one a stub; with one or two
  // limbs, one of them carries both.
  shuffle(sides, random);

  // Every record is drawn from left to right.
  {
    Knot k;
    k.branch = 0;
    k.along = random.r(0.28, 0.42);
    k.side = 1;
    k.showAge = random.r(0.15, 0.35);
    shape_.knots.push_back(k);
    k.along = random.r(0.55, 0.7);
    k.side = -1;
    k.showAge = random.r(0.45, 0.7);
    shape_.knots.push_back(k);
    for (std::size_t i = 0; i < sides.size() && i < 2; ++i) {
      k.branch = sides[i];
      k.along = random.r(0.25, 0.5);
      k.side = random.nextInt(2) != 0 ? -1 : 1;
      k.showAge = random.r(0.3, 0.75);
      shape_.knots.push_back(k);
    }
  }
  // One draw sides the whole group: the third root and the second creeping line go to g, the first
  // creeping line, the trunk's stub and the hollow to the opposite side.
  const double g = random.nextBool() ? 1.0 : -1.0;
  // Each draw has its own statement, because C++ does not fix the order in which function
  // arguments are evaluated.
  auto line = [&](double side, double lo1, double hi1, double lo2, double hi2, double lo3, double hi3) {
    GroundLine l;
    l.side = side;
    l.a = random.r(lo1, hi1);
    l.b = random.r(lo2, hi2);
    l.showAge = random.r(lo3, hi3);
    return l;
  };
  shape_.roots.push_back(line(-1, 0.04, 0.07, 0.7, 0.9, 0.1, 0.3));
  shape_.roots.push_back(line(1, 0.04, 0.07, 0.7, 0.9, 0.1, 0.3));
  shape_.roots.push_back(line(g, 0.09, 0.12, 0.2, 0.28, 0.35, 0.55));
  shape_.crawl.push_back(line(-g, 0.17, 0.22, 0.2, 0.26, 0.45, 0.6));
  shape_.crawl.push_back(line(g, 0.2, 0.25, 0.16, 0.2, 0.55, 0.7));
  {
    Stub s;
    s.branch = 0;
    s.along = random.r(0.55, 0.68);
    s.side = -g;
    s.length = random.r(0.045, 0.06);
    s.showAge = random.r(0.45, 0.55);
    shape_.stubs.push_back(s);
    if (!sides.empty()) {
      s.branch = sides.back();
      s.along = random.r(0.35, 0.55);
      s.side = random.nextBool() ? 1 : -1;
      s.length = random.r(0.035, 0.05);
      s.showAge = random.r(0.65, 0.8);
      shape_.stubs.push_back(s);
    }
  }
  shape_.hollow.height = random.r(0.36, 0.42);
  shape_.hollow.offset = -g * random.r(0.08, 0.16);
}

void OldAge::thin() {
  const Pose p0 = shape_.pose(1.0, 0.6);
  const Pose p1 = shape_.pose(1.0, 1.0);
  const double k = shape_.leafWidth();

  struct Pair {
    Footprint a;
    Footprint b;
  };
  std::vector<Pair> registered;
  LeafGrid grid0(shape_.leafLen);
  LeafGrid grid1(shape_.leafLen);
  // One number stands for the leaf in both grids and indexes its pair of footprints, so entries
  // must not be removed or moved.
  auto enter = [&](const Footprint& a, const Footprint& b) {
    const int number = static_cast<int>(registered.size());
    registered.push_back({a, b});
    grid0.add(a.centre, number);
    grid1.add(b.centre, number);
  };
  // Near enough to crowd: centres closer than 0.42 of the mean length,
  // compared as squares.
  auto crowdedIn = [&](const LeafGrid& grid, const Footprint& f, bool first) {
    for (const int cell : grid.around(f.centre)) {
      for (const int number : grid.cell(cell)) {
        const Footprint& other = first ? registered[number].a : registered[number].b;
        const Point d = other.centre - f.centre;
        const double near = (other.length + f.length) * 0.42 / 2;
        // With k = 0.5 an equal, parallel leaf 0.25 lengths ahead scores 0.25 and crowds, while
        // one 0.25 lengths to the side scores 0.5 and does not.
        if (d.x * d.x + d.y * d.y < near * near &&
            apart(f.centre, f.angle, f.length, other.centre, other.angle, other.length, k) < 0.3) {
          return true;
        }
      }
    }
    return false;
  };

  for (const Leaf& leaf : shape_.leaves) {
    if (leaf.fades) continue;
    const auto a = shape_.leafIn(leaf, p0, 1.0, 0.6);
    const auto b = shape_.leafIn(leaf, p1, 1.0, 1.0);
    if (a && b) enter(*a, *b);
  }

  std::vector<Leaf> candidates = std::move(shape_.elder);
  // A moved-from vector has no promised content, so it is emptied before the kept leaves go back
  // in.
  shape_.elder.clear();
  // The pass is greedy: a leaf born earlier is tested first and can keep a later one out, not the
  // reverse.
  sortList(candidates, [](const Leaf& x, const Leaf& y) {
    const int c = compareDoubles(x.birth, y.birth);
    return c != 0 ? c : compareDoubles(x.phase, y.phase);
  });
  for (const Leaf& leaf : candidates) {
    if (shape_.branches[leaf.branch].cut) continue;
    const auto a = shape_.leafIn(leaf, p0, 1.0, 0.6, true);
    const auto b = shape_.leafIn(leaf, p1, 1.0, 1.0, true);
    // Crowding at either age is enough to drop the leaf, and a dropped leaf is not entered, so it
    // blocks no other.
    if (crowdedIn(grid0, *a, true) || crowdedIn(grid1, *b, false)) continue;
    enter(*a, *b);
    shape_.elder.push_back(leaf);
  }
  // The kept leaves end up ordered by light: 0 first, then 0.4, then 0.6.
  sortList(shape_.elder, [](const Leaf& x, const Leaf& y) {
    int c = compareDoubles(x.light, y.light);
    if (c == 0) c = compareDoubles(x.birth, y.birth);
    return c != 0 ? c : compareDoubles(x.phase, y.phase);
  });
}

}  // namespace vamsu::app::tree
