/*
 * Drives the choice of a tree's young leaves and writes the result to shape_.leaves. Tip leaves
 * are settled first, so that the other leaves, taken by birth, are tested against them and against
 * each other. The helpers live only for the length of run and work on one shared list of
 * candidates, changed in place; finalOrder copies the placed ones out at the end.
 */
#include "app/data/tree/shape/LeafPlacement.h"

#include "app/data/tree/shape/LeafCandidates.h"
#include "app/data/tree/shape/PlacementMoments.h"
#include "app/data/tree/shape/TipLeafPlacement.h"
#include "app/data/tree/shape/TreeRandom.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

constexpr int kFullYoung = PlacementMoments::kFullYoung;
constexpr double kTurns[] = {0.3, -0.3, 0.6, -0.6, 0.9, -0.9};

// Results of the late search of other leaves.
constexpr int kRoomAll = -1;
// Both results lie below every moment index. kRoomAll + 1 is 0, the first moment, and kRoomAll
// wins a plain < comparison; kNoRoom would win it too, so it has to be ruled out first.
constexpr int kNoRoom = -2;

}  // namespace

LeafPlacement::LeafPlacement(TreeShape& shape, std::vector<double> jitter, TreeRandom& random)
    : shape_(shape), jitter_(std::move(jitter)), random_(random) {}

void LeafPlacement::run() {
  Subtrees subtrees(shape_);
  LeafCandidates candidates(shape_, subtrees, jitter_, random_);
  PlacementMoments moments(shape_);
  TipLeafPlacement(shape_, subtrees, candidates, moments).place();
  placeOtherLeaves(candidates, moments);
  finalOrder(candidates, moments.placed());
}

void LeafPlacement::placeOtherLeaves(LeafCandidates& candidates, PlacementMoments& moments) {
  const auto& branches = shape_.branches;
  std::vector<Leaf>& cand = candidates.leaves;
  for (const int id : candidates.others) cand[id].birth = shape_.growthAt(cand[id].branch, candidates.target[id]);
  std::vector<int> order = candidates.others;
  sortList(order, [&](int a, int b) {
    const int c = compareDoubles(cand[a].birth, cand[b].birth);
    if (c != 0) return c;
    return cand[a].branch < cand[b].branch ? -1 : (cand[a].branch > cand[b].branch ? 1 : 0);
  });

  for (const int id : order) {
    Leaf& leaf = cand[id];
    if (branches[leaf.branch].cut) continue;
    PlacementMoments::Prints F;
    auto roomAt = [&](int i) {
      F[i] = moments.footprintAt(leaf, i);
      return moments.room(F[i], i, 1.0);
    };
    // The last young moment that lacks room, kRoomAll when there is none, or
    // kNoRoom when the full-grown tree has no room.
    auto lateOf = [&]() {
      // Footprints left from another angle would be stale.
      F.fill(std::nullopt);
      if (roomAt(kFullYoung) < 1) return kNoRoom;
      for (int i = kFullYoung - 1; i >= 0; --i) {
        if (moments.sample(i).g < leaf.birth) return kRoomAll;
        // Beyond growth 0.35 only odd moments are tested; the skipped ones get their footprints
        // further down, without a test.
        const bool tested = i % 2 == 1 || moments.sample(i).g <= 0.35;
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
      // The last angle tried need not be the best, so F and late are worked out again for the one
      // chosen.
      late = lateOf();
    }
    // Room that begins only with the full-grown tree comes too late: the leaf never reaches keep
    // and is dropped.
    if (late == kNoRoom || late >= kFullYoung - 1) continue;

    const int k = late + 1;
    if (late >= 0) {
      // With late = 20 the leaf waits for moment 21, at growth 0.255, and gives up its footprints
      // at moments 0 to 20.
      leaf.birth = maxOf(leaf.birth, moments.sample(k).g);
      for (int i = 0; i < k; ++i) F[i].reset();
    }
    int l = -1;
    for (int i = k; i < kFullYoung; ++i) {
      if (F[i] && moments.sample(i).g >= leaf.birth) {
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
        // For v = 0.3 and length 1 the centre moves back by 0.35 and half the length is 0.15, so
        // the base stays 0.5 behind the old centre.
        part.centre = whole->centre - Point{std::cos(whole->angle), std::sin(whole->angle)} * ((1 - v) * whole->length / 2);
        part.length = whole->length * v;
        F[l] = part;
        if (moments.room(F[l], l, 1.0) < 1) {
          free = false;
          break;
        }
      }
      F[l] = whole;
      if (!free) continue;
    }
    for (int i = k; i < kFullYoung; ++i) {
      if (!F[i] && moments.sample(i).g >= leaf.birth) F[i] = moments.footprintAt(leaf, i);
    }
    // One crowded old moment is enough to make the leaf fade; both old footprints are then
    // dropped, so that it takes no room from later leaves.
    for (const int i : {kFullYoung + 1, kFullYoung + 2}) {
      if (leaf.fades) break;
      if (roomAt(i) < 1) leaf.fades = true;
    }
    if (leaf.fades) {
      F[kFullYoung + 1].reset();
      F[kFullYoung + 2].reset();
    }
    moments.keep(id, F);
  }
}

void LeafPlacement::finalOrder(const LeafCandidates& candidates, const std::vector<int>& placed) {
  const auto& branches = shape_.branches;
  const std::vector<Leaf>& cand = candidates.leaves;
  auto keyOf = [&](int id) {
    const Leaf& leaf = cand[id];
    // A tip leaf ranks by the last branch on its line of tip children: ending at depth 2 it gets
    // 3.05, after a leaf 0.9 along that branch with 2.9.
    if (leaf.tip) {
      int b = leaf.branch;
      while (shape_.tipChild[b] >= 0) b = shape_.tipChild[b];
      return branches[b].depth + 1.05;
    }
    return branches[leaf.branch].depth + leaf.along;
  };
  std::vector<int> order = placed;
  sortList(order, [&](int a, int b) {
    const int c = compareDoubles(keyOf(a), keyOf(b));
    return c != 0 ? c : compareDoubles(cand[a].phase, cand[b].phase);
  });
  const int n = static_cast<int>(order.size());
  shape_.leaves.clear();
  shape_.leaves.reserve(n);
  for (int k = 0; k < n; ++k) {
    Leaf leaf = cand[order[k]];
    // With 11 leaves, k = 7 gives (0.7 − 0.4) ÷ 0.6 = 0.5. The max keeps a single leaf from
    // dividing by zero.
    leaf.light = smooth((static_cast<double>(k) / std::max(1, n - 1) - 0.4) / 0.6);
    shape_.leaves.push_back(leaf);
  }
}

}  // namespace vamsu::app::tree
