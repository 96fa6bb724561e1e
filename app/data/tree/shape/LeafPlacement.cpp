#include "app/data/tree/shape/LeafPlacement.h"

namespace vamsu::app::tree {
namespace {

constexpr double kKnotValues[] = {0.055, 0.088, 0.116, 0.135};
const std::vector<double> kKnotDelays{0.0, 0.01, 0.02, 0.03, 0.045, 0.06, 0.08, 0.1, 0.13};
const std::vector<double> kFirstDelays{0.0};
const std::vector<double> kTipDelays{0.0, 0.02, 0.04, 0.06, 0.09, 0.12, 0.16, 0.2};
constexpr double kOffsets[] = {0.0, 0.2, -0.2, 0.4, -0.4, 0.6, -0.6, 0.8, -0.8, 1.0, -1.0, 1.25, -1.25, 1.5, -1.5};
constexpr double kTurns[] = {0.3, -0.3, 0.6, -0.6, 0.9, -0.9};

// Results of the late search of other leaves.
constexpr int kRoomAll = -1;
constexpr int kNoRoom = -2;

}  // namespace

LeafPlacement::LeafPlacement(TreeShape& shape, std::vector<double> jitter, TreeRandom& random)
    : shape_(shape), jitter_(std::move(jitter)), random_(random), k_(shape.leafWidth()) {
  // A branch's subtree is the run of indices after it up to the first branch
  // that is not deeper.
  const auto& branches = shape_.branches;
  const int n = static_cast<int>(branches.size());
  subtreeEnds_.assign(n, n);
  for (int b = 0; b < n; ++b) {
    for (int j = b + 1; j < n; ++j) {
      if (branches[j].depth <= branches[b].depth) {
        subtreeEnds_[b] = j;
        break;
      }
    }
  }
}

void LeafPlacement::run() {
  candidates();
  extraLeaves();
  firstLeafSchedule();
  prepareSamples();
  placeTipLeaves();
  placeOtherLeaves();
  finalOrder();
}

void LeafPlacement::candidates() {
  auto& branches = shape_.branches;
  cand_ = shape_.leaves;
  const std::size_t n = cand_.size();
  target_.assign(n, 0.0);
  startTilt_.assign(n, 0.0);
  knot_.assign(n, 0);

  std::vector<std::vector<int>> byBranch(branches.size());
  for (std::size_t i = 0; i < n; ++i) byBranch[cand_[i].branch].push_back(static_cast<int>(i));

  for (std::size_t b = 1; b < branches.size(); ++b) {
    std::vector<int>& own = byBranch[b];
    if (own.empty()) continue;
    const Branch& branch = branches[b];
    const double c = branch.dir();
    if (branch.depth == 1) {
      // Limbs carry their leaves on the lower side.
      const double v = std::cos(c) >= 0 ? -1.0 : 1.0;
      for (const int id : own) {
        const double w = turn(cand_[id].angle - c);
        if (w * v < 0) cand_[id].angle = c - w;
      }
    }
    sortList(own, [&](int x, int y) {
      const int byAlong = compareDoubles(cand_[y].along, cand_[x].along);
      if (byAlong != 0) return byAlong;
      return compareDoubles(std::fabs(turn(cand_[x].angle - c)), std::fabs(turn(cand_[y].angle - c)));
    });
    std::size_t from = 0;
    if (shape_.tipChild[branch.parent] != static_cast<int>(b)) {
      Leaf& tip = cand_[own[0]];
      tip.tip = true;
      tip.birth = branch.birth;
      tip.tilt = turn(tip.angle - TreeShape::wayOf(branch)) * 0.3;
      startTilt_[own[0]] = tip.tilt;
      tipList_.push_back(own[0]);
      from = 1;
    }
    for (std::size_t j = from; j < own.size(); ++j) {
      const int id = own[j];
      Leaf& leaf = cand_[id];
      if (branch.depth == 1) {
        leaf.fades = true;
        target_[id] = (leaf.along * 0.2 + 0.03) + jitter_[id] * 1.5;
      } else {
        leaf.fades = branch.depth == 2 && leaf.along < 0.6;
        const double t = leaf.along >= 1 ? 0.35 : leaf.along * 0.3 + 0.15;
        target_[id] = t + jitter_[id] * 3;
      }
      otherList_.push_back(id);
    }
  }
}

void LeafPlacement::extraLeaves() {
  const auto& branches = shape_.branches;
  for (std::size_t b = 1; b < branches.size(); ++b) {
    const Branch& branch = branches[b];
    if (branch.depth < 2) continue;
    const int n = static_cast<int>(std::round(branch.chord() / (shape_.leafLen * 0.34)));
    double s = random_.nextInt(2) != 0 ? -1.0 : 1.0;
    const double c = branch.dir();
    for (int j = 0; j < n; ++j) {
      Leaf leaf;
      leaf.branch = static_cast<int>(b);
      leaf.along = ((j + random_.r(0.2, 0.8)) * 0.7) / n + 0.3;
      leaf.angle = c + random_.r(0.55, 1.1) * s;
      leaf.size = random_.r(0.82, 1.0);
      leaf.phase = random_.r(0, 6.28);
      const double target = ((leaf.along * 0.3) + 0.15) + random_.r(0, 0.09);
      leaf.fades = branch.depth == 2 && leaf.along < 0.6;
      cand_.push_back(leaf);
      target_.push_back(target);
      startTilt_.push_back(0.0);
      knot_.push_back(0);
      otherList_.push_back(static_cast<int>(cand_.size()) - 1);
      s = -s;
    }
  }
}

void LeafPlacement::firstLeafSchedule() {
  auto& branches = shape_.branches;
  std::vector<int> order;
  std::vector<int> sides;
  for (std::size_t i = 0; i < branches.size(); ++i) {
    if (branches[i].depth != 1) continue;
    if (branches[i].at >= 1) {
      if (order.empty()) order.push_back(static_cast<int>(i));
    } else {
      sides.push_back(static_cast<int>(i));
    }
  }
  sortList(sides, [&](int a, int b) { return compareDoubles(branches[a].at, branches[b].at); });
  order.insert(order.end(), sides.begin(), sides.end());

  priorBirth_.assign(branches.size(), 0.0);
  for (std::size_t w = 0; w < order.size() && w <= 3; ++w) {
    const double knot = kKnotValues[w];
    const int limb = order[w];
    int id = -1;
    for (const int t : tipList_) {
      if (cand_[t].branch == limb) {
        id = t;
        break;
      }
    }
    if (id < 0 || !(cand_[id].birth > knot)) continue;
    cand_[id].birth = knot;
    if (w == 0) {
      cand_[id].first = true;
      continue;
    }
    priorBirth_[limb] = branches[limb].birth;
    follow(limb, knot - branches[limb].birth);
    branches[limb].birth = knot;
    branches[limb].span = minOf(0.72, 1 - knot);
    shape_.earlyLimbs[limb] = knot;
    knot_[id] = 1;
  }
}

int LeafPlacement::nearest(double g) const {
  int best = 0;
  for (int i = 1; i < kFullYoung + 1; ++i) {
    if (std::fabs(samples_[i].g - g) < std::fabs(samples_[best].g - g)) best = i;
  }
  return best;
}

void LeafPlacement::prepareSamples() {
  samples_.reserve(kSamples);
  for (int i = 0; i <= 30; ++i) samples_.push_back({static_cast<double>(i) * 0.01 + 0.045, 0.0});
  for (int i = 0; i <= 17; ++i) samples_.push_back({static_cast<double>(i) * 0.02 + 0.37, 0.0});
  for (int i = 0; i <= 4; ++i) samples_.push_back({static_cast<double>(i) * 0.05 + 0.75, 0.0});
  samples_.push_back({1.0, 0.0});
  samples_.push_back({1.0, 0.5});
  samples_.push_back({1.0, 1.0});

  const double leafLen = shape_.leafLen;
  poses_.reserve(kSamples);
  threshold_.reserve(kSamples);
  seedSpots_.resize(kSamples);
  grids_.assign(kSamples, LeafGrid(leafLen));
  for (int i = 0; i < kSamples; ++i) {
    const double g = samples_[i].g;
    const double age = samples_[i].age;
    poses_.push_back(shape_.pose(g, age));
    threshold_.push_back(age > 0 ? 0.33 : 0.05 + 0.28 * smooth((g - 0.35) / 0.3));
    if (age > 0) continue;
    const double seeds = seedLeaves(g);
    if (seeds <= 0) continue;
    const Pose& pose = poses_.back();
    const Bone& stem = (*pose.bones)[0];
    const double goneShare = gone(g);
    for (const double side : {1.0, -1.0}) {
      const double size = (leafLen * 1.25) * seeds;
      Point base = pose.origin[0] + (stem.pointAt(shape_.cotyledonAt(g)) - stem.from) * pose.grown[0];
      base = sunk(base, size, smooth(goneShare));
      const double angle = side * (cotyledonOpen(g) + cotyledonFold(g, goneShare)) + kPi / 2;
      const Point centre = base + Point{std::cos(angle), std::sin(angle)} * (size / 2);
      seedSpots_[i].push_back(Spot(Footprint{centre, angle, size}));
    }
  }
  for (std::size_t b = 0; b < shape_.branches.size(); ++b) {
    if (shape_.branches[b].depth <= 1) wood_.push_back(static_cast<int>(b));
  }
  for (const double g : {0.35, 0.45, 0.55, 0.65, 0.75, 0.9, 1.0}) checkpoint_[nearest(g)] = true;
  snapshot_.reserve(shape_.branches.size());
  for (const Branch& b : shape_.branches) snapshot_.push_back(b.birth);
}

double LeafPlacement::room(const std::optional<Footprint>& footprint, int i, double stop) const {
  if (!footprint) return 9;
  const Footprint& f = *footprint;
  const Spot spot(f);
  const double x = threshold_[i];
  double c = 9;
  for (const Spot& seed : seedSpots_[i]) {
    c = minOf(c, gap(spot, seed, x, k_));
    if (c < stop) return c;
  }
  if (samples_[i].age <= 0) {
    // The wood of trunk and limbs, sampled at nine points of each bone.
    const double h = (f.length / 2) * 0.6;
    const Pose& pose = poses_[i];
    const std::vector<Bone>& bones = *pose.bones;
    for (const int j : wood_) {
      const double grownShare = pose.grown[j];
      if (!(grownShare > 0)) continue;
      const Point o = pose.origin[j];
      const Bone& bone = bones[j];
      auto posed = [&](Point q) { return (q - bone.from) * grownShare + o; };
      const Point v = posed(bone.via);
      const Point t = posed(bone.to);
      const double loX = minOf(o.x, minOf(v.x, t.x));
      const double hiX = maxOf(o.x, maxOf(v.x, t.x));
      const double loY = minOf(o.y, minOf(v.y, t.y));
      const double hiY = maxOf(o.y, maxOf(v.y, t.y));
      if (f.centre.x < loX - h || f.centre.x > hiX + h || f.centre.y < loY - h || f.centre.y > hiY + h) continue;
      for (int s = 0; s <= 8; ++s) {
        const Point A = posed(bone.pointAt(s / 8.0));
        const Point d = A - f.centre;
        if (d.x * d.x + d.y * d.y < h * h) c = minOf(c, onLeaf(A, f, k_) / 0.6);
      }
    }
  }
  const bool small = x > 0.2;
  const LeafGrid& grid = grids_[i];
  for (const int cell : grid.around(f.centre)) {
    for (const int number : grid.cell(cell)) {
      if (c < stop) return c;
      const std::optional<Spot>& other = placedSpots_[number][i];
      if (!other) continue;
      const double dx = other->x - spot.x;
      const double dy = other->y - spot.y;
      const double near = 0.55 * (other->size + spot.size);
      const double w = dx * dx + dy * dy < near * near ? (1 - cover(spot, *other, small, k_)) / (1 - x) : 9;
      c = minOf(c, w);
    }
  }
  return c;
}

std::optional<Footprint> LeafPlacement::footprintAt(const Leaf& leaf, int i) const {
  if (leaf.fades && samples_[i].age > 0) return std::nullopt;
  return shape_.leafIn(leaf, poses_[i], samples_[i].g, samples_[i].age);
}

void LeafPlacement::keep(int id, const Prints& prints) {
  const int number = static_cast<int>(placed_.size());
  placed_.push_back(id);
  placedSpots_.emplace_back();
  for (int i = 0; i < kSamples; ++i) {
    if (!prints[i]) continue;
    placedSpots_.back()[i] = Spot(*prints[i]);
    grids_[i].add(prints[i]->centre, number);
  }
}

// --- Births and poses --------------------------------------------------------

int LeafPlacement::subtreeEnd(int b) const { return subtreeEnds_[b]; }

void LeafPlacement::follow(int b, double delta) {
  auto& branches = shape_.branches;
  const int end = subtreeEnd(b);
  for (int j = b + 1; j < end; ++j) {
    branches[j].birth += delta;
    branches[j].span = minOf(TreeShape::lengthFactor[branches[j].depth], 1 - branches[j].birth);
  }
}

void LeafPlacement::delay(int b, double delta) {
  auto& branches = shape_.branches;
  const int end = subtreeEnd(b);
  for (int j = b; j < end; ++j) {
    branches[j].birth = snapshot_[j] + delta;
    branches[j].span = minOf(TreeShape::lengthFactor[branches[j].depth], 1 - branches[j].birth);
  }
}

void LeafPlacement::repose(int b, double from) {
  const auto& branches = shape_.branches;
  const int end = subtreeEnd(b);
  for (int i = 0; i < kSamples; ++i) {
    const double g = samples_[i].g;
    if (!(g > from)) continue;
    Pose& pose = poses_[i];
    const std::vector<Bone>& bones = *pose.bones;
    for (int j = b; j < end; ++j) {
      pose.grown[j] = shape_.grown(j, g);
      const int p = branches[j].parent;
      pose.origin[j] = pose.origin[p] + (bones[p].pointAt(shape_.attach(j, g)) - bones[p].from) * pose.grown[p];
    }
  }
}

void LeafPlacement::shift(int id, double delta) {
  Leaf& leaf = cand_[id];
  const int b = leaf.branch;
  if (!dirty_ && shape_.branches[b].birth == snapshot_[b] + delta) return;
  delay(b, delta);
  leaf.birth = shape_.branches[b].birth;
  repose(b, snapshot_[b]);
  dirty_ = false;
}

void LeafPlacement::later(int id, double delta) {
  Leaf& leaf = cand_[id];
  const int b = leaf.branch;
  if (!dirty_ && shape_.branches[b].birth == snapshot_[b] + delta) return;
  delay(b, delta);
  shape_.earlyLimbs[b] = shape_.branches[b].birth;
  leaf.birth = shape_.branches[b].birth;
  repose(b, 0);
  dirty_ = false;
}

void LeafPlacement::asKnot(bool on, int id, double birth, double span) {
  auto& branches = shape_.branches;
  Leaf& leaf = cand_[id];
  const int c = leaf.branch;
  knot_[id] = on ? 1 : 0;
  follow(c, birth - branches[c].birth);
  const int end = subtreeEnd(c);
  for (int j = c + 1; j < end; ++j) snapshot_[j] = branches[j].birth;
  branches[c].birth = birth;
  branches[c].span = span;
  leaf.birth = birth;
  snapshot_[c] = birth;
  if (on) {
    shape_.earlyLimbs[c] = birth;
  } else {
    shape_.earlyLimbs.erase(c);
  }
  dirty_ = true;
}

int LeafPlacement::cut(int b) {
  auto& branches = shape_.branches;
  int c = b;
  while (shape_.tipChild[c] >= 0 && !branches[shape_.tipChild[c]].cut) c = shape_.tipChild[c];
  if (branches[c].depth <= 1 || branches[c].cut) return -1;
  const int end = subtreeEnd(c);
  for (int j = c + 1; j < end; ++j) {
    if (branches[j].parent == c && !branches[j].cut) return -1;
  }
  branches[c].cut = true;
  return c;
}

// --- Tip leaves ---------------------------------------------------------------

void LeafPlacement::placeTipLeaves() {
  auto& branches = shape_.branches;
  std::vector<int> pending = tipList_;
  while (!pending.empty()) {
    std::size_t pick = 0;
    auto keyOf = [&](int id) { return cand_[id].first ? cand_[id].birth : branches[cand_[id].branch].birth; };
    for (std::size_t p = 1; p < pending.size(); ++p) {
      const double a = keyOf(pending[p]);
      const double b = keyOf(pending[pick]);
      if (a < b || (a == b && cand_[pending[p]].branch < cand_[pending[pick]].branch)) pick = p;
    }
    const int id = pending[pick];
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(pick));
    Leaf& leaf = cand_[id];
    if (!leaf.first) leaf.birth = branches[leaf.branch].birth;

    double score = settle(id);
    if (score < 1 && knot_[id]) {
      // Try the limb back on its own schedule.
      const int c = leaf.branch;
      const double k0 = snapshot_[c];
      const double prior = priorBirth_[c];
      asKnot(false, id, prior, minOf(0.72, 1 - prior));
      const double unknotted = settle(id);
      if (unknotted > score) {
        score = unknotted;
      } else {
        asKnot(true, id, k0, minOf(0.72, 1 - k0));
        settle(id);
      }
    }
    while (score < 0.75 && !leaf.first) {
      const int k = cut(leaf.branch);
      if (k < 0) break;
      dirty_ = true;
      const double pruned = settle(id);
      if (pruned > score) {
        score = pruned;
        continue;
      }
      branches[k].cut = false;
      dirty_ = true;
      settle(id);
      break;
    }
    if (branches[leaf.branch].cut) continue;
    Prints prints;
    for (int i = 0; i < kSamples; ++i) prints[i] = footprintAt(leaf, i);
    keep(id, prints);
  }
}

void LeafPlacement::applyDelay(int id, double delta) {
  if (knot_[id]) {
    later(id, delta);
  } else if (!cand_[id].first) {
    shift(id, delta);
  }
}

// Searches a delay for the leaf's branch and a turn for the leaf. A leaf keeps
// its branch's birth when it finds full room at once; otherwise the largest
// delay is tried, and when that helps, the smallest middle delay that comes
// within 0.02 of its score is taken.
double LeafPlacement::settle(int id) {
  Leaf& leaf = cand_[id];
  leaf.tilt = startTilt_[id];
  const std::vector<double>& delays = knot_[id] ? kKnotDelays : (leaf.first ? kFirstDelays : kTipDelays);
  const int last = static_cast<int>(delays.size()) - 1;
  std::vector<int> order{0};
  if (last > 0) {
    order.push_back(last);
    for (int f = 1; f < last; ++f) order.push_back(f);
  }
  const bool onLimb = shape_.branches[leaf.branch].depth == 1;

  double bestOffset = 0.0;
  double bestDelay = 0.0;
  double d = 1;
  double e = -1;
  std::vector<int> moments;
  moments.reserve(kSamples);
  for (const int f : order) {
    const double delta = delays[f];
    const bool middle = f > 0 && f < last;
    applyDelay(id, delta);
    moments.clear();
    for (int i = 0; i < kSamples; ++i) {
      const double g = samples_[i].g;
      if (g < 0.3 || samples_[i].age > 0 || checkpoint_[i] || (leaf.birth <= g && g < leaf.birth + 0.08)) {
        moments.push_back(i);
      }
    }
    const Bases b = bases(id, moments);
    const int offsets = f == 0 ? (onLimb ? 15 : 9) : 5;
    bool enough = false;
    for (int n = 0; n < offsets; ++n) {
      const double o = kOffsets[n];
      const double m = worst(moments, b, o, middle ? d - 1e-9 : e);
      if ((middle && m >= d) || (!middle && m > e)) {
        e = maxOf(e, m);
        bestOffset = o;
        bestDelay = delta;
      }
      if (m >= d) {
        enough = true;
        break;
      }
    }
    if (enough && (middle || f == 0)) break;
    if (f == last) {
      if (bestDelay != delta) break;
      d = minOf(1, e - 0.02);
    }
  }
  applyDelay(id, bestDelay);
  leaf.tilt = startTilt_[id] + bestOffset;
  return e;
}

LeafPlacement::Bases LeafPlacement::bases(int id, const std::vector<int>& moments) const {
  const Leaf& leaf = cand_[id];
  Bases out;
  for (const int i : moments) {
    const auto f = footprintAt(leaf, i);
    if (!f) continue;
    Base& b = out[i];
    b.shown = true;
    b.base = f->centre - Point{std::cos(f->angle), std::sin(f->angle)} * (f->length / 2);
    b.angle = f->angle;
    b.length = f->length;
    b.weight = leaf.first ? 1 - (1 - smooth(shape_.grown(leaf.branch, samples_[i].g) / 0.4)) : 1.0;
  }
  return out;
}

// The smallest room over the moments, stopping as soon as it falls to `stop`;
// the moment that failed last is tried first.
double LeafPlacement::worst(const std::vector<int>& moments, const Bases& bases, double offset, double stop) {
  const int w0 = lastWorst_;
  double d = (moments.empty() || w0 < moments.front()) ? 9.0 : one(w0, bases, offset, stop);
  if (d <= stop) return d;
  for (const int i : moments) {
    if (i == w0) continue;
    d = minOf(d, one(i, bases, offset, stop));
    if (d <= stop) {
      lastWorst_ = i;
      return d;
    }
  }
  return d;
}

// At young moments a shortfall counts three times.
double LeafPlacement::one(int i, const Bases& bases, double offset, double stop) const {
  const Base& b = bases[i];
  if (!b.shown) return 9;
  const double angle = b.angle + offset * b.weight;
  const Footprint f{b.base + Point{std::cos(angle), std::sin(angle)} * (b.length / 2), angle, b.length};
  const bool young = samples_[i].g < 0.35;
  double r = room(f, i, (young ? (stop + 2) / 3 : stop) + 1e-9);
  if (young && r < 1) r = r * 3 - 2;
  return r;
}

// --- Other leaves -------------------------------------------------------------

void LeafPlacement::placeOtherLeaves() {
  const auto& branches = shape_.branches;
  for (const int id : otherList_) cand_[id].birth = shape_.growthAt(cand_[id].branch, target_[id]);
  std::vector<int> order = otherList_;
  sortList(order, [&](int a, int b) {
    const int c = compareDoubles(cand_[a].birth, cand_[b].birth);
    if (c != 0) return c;
    return cand_[a].branch < cand_[b].branch ? -1 : (cand_[a].branch > cand_[b].branch ? 1 : 0);
  });

  for (const int id : order) {
    Leaf& leaf = cand_[id];
    if (branches[leaf.branch].cut) continue;
    Prints F;
    auto roomAt = [&](int i) {
      F[i] = footprintAt(leaf, i);
      return room(F[i], i, 1.0);
    };
    // The last young moment that lacks room, kRoomAll when there is none, or
    // kNoRoom when the full-grown tree has no room.
    auto lateOf = [&]() {
      F.fill(std::nullopt);
      if (roomAt(kFullYoung) < 1) return kNoRoom;
      for (int i = kFullYoung - 1; i >= 0; --i) {
        if (samples_[i].g < leaf.birth) return kRoomAll;
        const bool tested = i % 2 == 1 || samples_[i].g <= 0.35;
        if (tested && roomAt(i) < 1) return i;
      }
      return kRoomAll;
    };

    int late = lateOf();
    if (late != kRoomAll && branches[leaf.branch].depth == 1) {
      const double a0 = leaf.angle;
      double bestAngle = a0;
      int bestLate = late;
      for (const double t : kTurns) {
        leaf.angle = t + a0;
        const int q = lateOf();
        if (q != kNoRoom && (bestLate == kNoRoom || q < bestLate)) {
          bestAngle = leaf.angle;
          bestLate = q;
        }
        if (q == kRoomAll) break;
      }
      leaf.angle = bestAngle;
      late = lateOf();
    }
    if (late == kNoRoom || late >= kFullYoung - 1) continue;

    const int k = late + 1;
    if (late >= 0) {
      leaf.birth = maxOf(leaf.birth, samples_[k].g);
      for (int i = 0; i < k; ++i) F[i].reset();
    }
    int l = -1;
    for (int i = k; i < kFullYoung; ++i) {
      if (F[i] && samples_[i].g >= leaf.birth) {
        l = i;
        break;
      }
    }
    if (l >= 0) {
      // It must come free there: at 30 % and 60 % of its length, base in place.
      const std::optional<Footprint> whole = F[l];
      bool free = true;
      for (const double v : {0.3, 0.6}) {
        Footprint part = *whole;
        part.centre = whole->centre - Point{std::cos(whole->angle), std::sin(whole->angle)} * ((1 - v) * whole->length / 2);
        part.length = whole->length * v;
        F[l] = part;
        if (room(F[l], l, 1.0) < 1) {
          free = false;
          break;
        }
      }
      F[l] = whole;
      if (!free) continue;
    }
    for (int i = k; i < kFullYoung; ++i) {
      if (!F[i] && samples_[i].g >= leaf.birth) F[i] = footprintAt(leaf, i);
    }
    for (const int i : {kFullYoung + 1, kFullYoung + 2}) {
      if (leaf.fades) break;
      if (roomAt(i) < 1) leaf.fades = true;
    }
    if (leaf.fades) {
      F[kFullYoung + 1].reset();
      F[kFullYoung + 2].reset();
    }
    keep(id, F);
  }
}

void LeafPlacement::finalOrder() {
  const auto& branches = shape_.branches;
  auto keyOf = [&](int id) {
    const Leaf& leaf = cand_[id];
    if (leaf.tip) {
      int b = leaf.branch;
      while (shape_.tipChild[b] >= 0) b = shape_.tipChild[b];
      return branches[b].depth + 1.05;
    }
    return branches[leaf.branch].depth + leaf.along;
  };
  std::vector<int> order = placed_;
  sortList(order, [&](int a, int b) {
    const int c = compareDoubles(keyOf(a), keyOf(b));
    return c != 0 ? c : compareDoubles(cand_[a].phase, cand_[b].phase);
  });
  const int n = static_cast<int>(order.size());
  shape_.leaves.clear();
  shape_.leaves.reserve(n);
  for (int k = 0; k < n; ++k) {
    Leaf leaf = cand_[order[k]];
    leaf.light = smooth((static_cast<double>(k) / std::max(1, n - 1) - 0.4) / 0.6);
    shape_.leaves.push_back(leaf);
  }
}

}  // namespace vamsu::app::tree
