/*
 * Poses the tree at a fixed row of moments and keeps, for each, the leaves already accepted, so
 * that a further leaf can be tested for room there. A candidate goes from footprintAt through room
 * to keep, which makes it an obstacle for those after it. Poses, thresholds, seed leaves and grids
 * share the moment's index and have to stay in step. repose refreshes poses after a branch has
 * changed, but leaves footprints already kept as they are.
 */
#include "app/data/tree/shape/PlacementMoments.h"

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

PlacementMoments::PlacementMoments(const TreeShape& shape) : shape_(shape), k_(shape.leafWidth()) {
  samples_.reserve(kSamples);
  // The steps widen with growth: 31 moments from 0.045 to 0.345, 18 from 0.37 to 0.71, 5 from 0.75
  // to 0.95, then the full-grown tree at three ages. The loop below relies on these being kSamples
  // in number.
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
    // The share allowed to overlap: the argument of smooth is 0 at growth 0.35 and 1 at 0.65, and
    // 0.05 + 0.28 meets the 0.33 of old age.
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
  // Growth 0.35, for instance, marks the moment at 0.345, since the next one is at 0.37.
  for (const double g : {0.35, 0.45, 0.55, 0.65, 0.75, 0.9, 1.0}) checkpoint_[nearest(g)] = true;
}

int PlacementMoments::nearest(double g) const {
  int best = 0;
  for (int i = 1; i < kFullYoung + 1; ++i) {
    if (std::fabs(samples_[i].g - g) < std::fabs(samples_[best].g - g)) best = i;
  }
  return best;
}

// Returns the tightest value found, but gives up at the first one below stop; such a result says
// that room is lacking, not by how much. A leaf with no footprint at this moment counts as free.
double PlacementMoments::room(const std::optional<Footprint>& footprint, int i, double stop) const {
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
      // Skips a bone when the box around its start, control point and end, widened by h, does not
      // hold the leaf's centre.
      if (f.centre.x < loX - h || f.centre.x > hiX + h || f.centre.y < loY - h || f.centre.y > hiY + h) continue;
      for (int s = 0; s <= 8; ++s) {
        const Point A = posed(bone.pointAt(s / 8.0));
        const Point d = A - f.centre;
        // Wood may pass under the outer part of the blade: a point at 0.6 gives 1, one at 0.3
        // gives 0.5 and so too little room.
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

std::optional<Footprint> PlacementMoments::footprintAt(const Leaf& leaf, int i) const {
  if (leaf.fades && samples_[i].age > 0) return std::nullopt;
  return shape_.leafIn(leaf, poses_[i], samples_[i].g, samples_[i].age);
}

void PlacementMoments::keep(int id, const Prints& prints) {
  // Leaves are numbered in the order they are kept; grids_ and placedSpots_ go by this number, and
  // placed_ leads back to the candidate's id.
  const int number = static_cast<int>(placed_.size());
  placed_.push_back(id);
  placedSpots_.emplace_back();
  for (int i = 0; i < kSamples; ++i) {
    // A moment without a footprint stays open to other leaves.
    if (!prints[i]) continue;
    placedSpots_.back()[i] = Spot(*prints[i]);
    grids_[i].add(prints[i]->centre, number);
  }
}

void PlacementMoments::repose(int b, int end, double from) {
  const auto& branches = shape_.branches;
  for (int i = 0; i < kSamples; ++i) {
    const double g = samples_[i].g;
    // Moments up to from keep their old pose, so the caller has to pass a growth before which
    // nothing changed.
    if (!(g > from)) continue;
    Pose& pose = poses_[i];
    const std::vector<Bone>& bones = *pose.bones;
    // Upward order matters: a child reads its parent's grown share and origin, which may have been
    // renewed earlier in this same loop. end itself is left out.
    for (int j = b; j < end; ++j) {
      pose.grown[j] = shape_.grown(j, g);
      const int p = branches[j].parent;
      pose.origin[j] = pose.origin[p] + (bones[p].pointAt(shape_.attach(j, g)) - bones[p].from) * pose.grown[p];
    }
  }
}

}  // namespace vamsu::app::tree
