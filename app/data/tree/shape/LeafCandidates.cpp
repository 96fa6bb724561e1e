/*
 * Builds the pool of leaves for a tree shape and fixes when its first leaves appear. propose
 * copies the shape's leaves and splits them into tips and others, addExtra appends random ones to
 * others, and scheduleFirstLeaves then moves some tips and their limbs to early births. leaves,
 * target, startTilt and knot run in parallel under one id, so an append must extend all four.
 * Subtrees and the scheduling change the shape's branches in place.
 */
#include "app/data/tree/shape/LeafCandidates.h"

#include "app/data/tree/shape/TreeRandom.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

// Births for the first limbs in order; the loop in scheduleFirstLeaves stops at index 3 to match.
constexpr double kKnotValues[] = {0.055, 0.088, 0.116, 0.135};

}  // namespace

Subtrees::Subtrees(TreeShape& shape) : shape_(shape) {
  // A branch's subtree is the run of indices after it up to the first branch
  // that is not deeper.
  const auto& branches = shape_.branches;
  const int n = static_cast<int>(branches.size());
  // n stands for a subtree that runs to the end of the list. Depths 0, 1, 2, 2, 1 give ends 5, 4,
  // 3, 4, 5.
  ends_.assign(n, n);
  for (int b = 0; b < n; ++b) {
    for (int j = b + 1; j < n; ++j) {
      if (branches[j].depth <= branches[b].depth) {
        ends_[b] = j;
        break;
      }
    }
  }
}

// Moves the descendants only; the caller moves b itself. The span is cut back so that birth plus
// span stays within 1.
void Subtrees::follow(int b, double delta) {
  auto& branches = shape_.branches;
  const int last = end(b);
  for (int j = b + 1; j < last; ++j) {
    branches[j].birth += delta;
    branches[j].span = minOf(TreeShape::lengthFactor[branches[j].depth], 1 - branches[j].birth);
  }
}

// Cuts from the outside in: walks the tip chain to its last uncut branch and marks that one.
// Returns -1 and changes nothing if that branch has depth 1 or less, is already cut or still
// carries an uncut child.
int Subtrees::cut(int b) {
  auto& branches = shape_.branches;
  int c = b;
  while (shape_.tipChild[c] >= 0 && !branches[shape_.tipChild[c]].cut) c = shape_.tipChild[c];
  if (branches[c].depth <= 1 || branches[c].cut) return -1;
  const int last = end(c);
  for (int j = c + 1; j < last; ++j) {
    if (branches[j].parent == c && !branches[j].cut) return -1;
  }
  branches[c].cut = true;
  return c;
}

LeafCandidates::LeafCandidates(TreeShape& shape, Subtrees& subtrees, const std::vector<double>& jitter,
                               TreeRandom& random)
    : shape_(shape), subtrees_(subtrees) {
  propose(jitter);
  addExtra(random);
  scheduleFirstLeaves();
}

void LeafCandidates::propose(const std::vector<double>& jitter) {
  auto& branches = shape_.branches;
  leaves = shape_.leaves;
  const std::size_t n = leaves.size();
  target.assign(n, 0.0);
  startTilt.assign(n, 0.0);
  knot.assign(n, 0);

  std::vector<std::vector<int>> byBranch(branches.size());
  for (std::size_t i = 0; i < n; ++i) byBranch[leaves[i].branch].push_back(static_cast<int>(i));

  // Starts at 1, so leaves on branch 0 join neither tips nor others.
  for (std::size_t b = 1; b < branches.size(); ++b) {
    std::vector<int>& own = byBranch[b];
    if (own.empty()) continue;
    const Branch& branch = branches[b];
    const double c = branch.dir();
    if (branch.depth == 1) {
      // Limbs carry their leaves on the lower side.
      const double v = std::cos(c) >= 0 ? -1.0 : 1.0;
      for (const int id : own) {
        const double w = turn(leaves[id].angle - c);
        if (w * v < 0) leaves[id].angle = c - w;
      }
    }
    // Outermost first and, at equal distance, straightest first, so own[0] is the one to become
    // the tip leaf.
    sortList(own, [&](int x, int y) {
      const int byAlong = compareDoubles(leaves[y].along, leaves[x].along);
      if (byAlong != 0) return byAlong;
      return compareDoubles(std::fabs(turn(leaves[x].angle - c)), std::fabs(turn(leaves[y].angle - c)));
    });
    std::size_t from = 0;
    if (shape_.tipChild[branch.parent] != static_cast<int>(b)) {
      Leaf& tip = leaves[own[0]];
      tip.tip = true;
      tip.birth = branch.birth;
      tip.tilt = turn(tip.angle - TreeShape::wayOf(branch)) * 0.3;
      startTilt[own[0]] = tip.tilt;
      tips.push_back(own[0]);
      from = 1;
    }
    for (std::size_t j = from; j < own.size(); ++j) {
      const int id = own[j];
      Leaf& leaf = leaves[id];
      if (branch.depth == 1) {
        leaf.fades = true;
        target[id] = (leaf.along * 0.2 + 0.03) + jitter[id] * 1.5;
      } else {
        leaf.fades = branch.depth == 2 && leaf.along < 0.6;
        // Along 0.5 gives 0.3 before jitter; from 1 on the value is 0.35 instead of 0.45.
        const double t = leaf.along >= 1 ? 0.35 : leaf.along * 0.3 + 0.15;
        target[id] = t + jitter[id] * 3;
      }
      others.push_back(id);
    }
  }
}

void LeafCandidates::addExtra(TreeRandom& random) {
  const auto& branches = shape_.branches;
  for (std::size_t b = 1; b < branches.size(); ++b) {
    const Branch& branch = branches[b];
    if (branch.depth < 2) continue;
    // A chord of 1.7 leaf lengths gives 5 leaves, each at a random place in its own fifth of the
    // range 0.3..1. The side is drawn even when n is 0; skipping or reordering draws would change
    // the leaves that follow.
    const int n = static_cast<int>(std::round(branch.chord() / (shape_.leafLen * 0.34)));
    double s = random.nextInt(2) != 0 ? -1.0 : 1.0;
    const double c = branch.dir();
    for (int j = 0; j < n; ++j) {
      Leaf leaf;
      leaf.branch = static_cast<int>(b);
      leaf.along = ((j + random.r(0.2, 0.8)) * 0.7) / n + 0.3;
      leaf.angle = c + random.r(0.55, 1.1) * s;
      leaf.size = random.r(0.82, 1.0);
      leaf.phase = random.r(0, 6.28);
      const double due = ((leaf.along * 0.3) + 0.15) + random.r(0, 0.09);
      leaf.fades = branch.depth == 2 && leaf.along < 0.6;
      leaves.push_back(leaf);
      target.push_back(due);
      startTilt.push_back(0.0);
      knot.push_back(0);
      others.push_back(static_cast<int>(leaves.size()) - 1);
      s = -s;
    }
  }
}

void LeafCandidates::scheduleFirstLeaves() {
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

  priorBirth.assign(branches.size(), 0.0);
  for (std::size_t w = 0; w < order.size() && w <= 3; ++w) {
    // w is the place in the order, so a limb without a suitable tip leaf still uses up its value.
    const double early = kKnotValues[w];
    const int limb = order[w];
    int id = -1;
    for (const int t : tips) {
      if (leaves[t].branch == limb) {
        id = t;
        break;
      }
    }
    if (id < 0 || !(leaves[id].birth > early)) continue;
    leaves[id].birth = early;
    // The first limb keeps its own birth; only its leaf moves.
    if (w == 0) {
      leaves[id].first = true;
      continue;
    }
    priorBirth[limb] = branches[limb].birth;
    // The shift is measured from the old birth, so this runs before the birth is overwritten: 0.2
    // to 0.088 moves the subtree by -0.112.
    subtrees_.follow(limb, early - branches[limb].birth);
    branches[limb].birth = early;
    branches[limb].span = minOf(0.72, 1 - early);
    shape_.earlyLimbs[limb] = early;
    knot[id] = 1;
  }
}

}  // namespace vamsu::app::tree
