/*
 * Finds each tip leaf a birth delay and a tilt by trial. place() takes the leaves one at a time;
 * settle() has applyDelay() rewrite births and repose the moments, then scores turns through
 * bases() and worst(). Births in the shape, starting births in snapshot_ and poses in moments_
 * depend on each other, and dirty_ forces a repose after a cut or a schedule change. A leaf's
 * prints go to moments_ only once its delay, tilt and cuts are final.
 */
#include "app/data/tree/shape/TipLeafPlacement.h"

#include "app/data/tree/shape/LeafCandidates.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

const std::vector<double> kKnotDelays{0.0, 0.01, 0.02, 0.03, 0.045, 0.06, 0.08, 0.1, 0.13};
const std::vector<double> kFirstDelays{0.0};
const std::vector<double> kTipDelays{0.0, 0.02, 0.04, 0.06, 0.09, 0.12, 0.16, 0.2};
// Smallest turns first, alternating in side. settle() tries a prefix: 5 entries reach ±0.4, 9
// reach ±0.8 and all 15 reach ±1.5. At the zero and largest delays only a strictly better score
// replaces the choice, so the smaller turn wins a tie.
constexpr double kOffsets[] = {0.0, 0.2, -0.2, 0.4, -0.4, 0.6, -0.6, 0.8, -0.8, 1.0, -1.0, 1.25, -1.25, 1.5, -1.5};

}  // namespace

TipLeafPlacement::TipLeafPlacement(TreeShape& shape, Subtrees& subtrees, LeafCandidates& candidates,
                                   PlacementMoments& moments)
    : shape_(shape), subtrees_(subtrees), cand_(candidates), moments_(moments) {
  snapshot_.reserve(shape_.branches.size());
  for (const Branch& b : shape_.branches) snapshot_.push_back(b.birth);
}

void TipLeafPlacement::place() {
  auto& branches = shape_.branches;
  std::vector<int> pending = cand_.tips;
  while (!pending.empty()) {
    std::size_t pick = 0;
    auto keyOf = [&](int id) {
      return cand_.leaves[id].first ? cand_.leaves[id].birth : branches[cand_.leaves[id].branch].birth;
    };
    // Keys are read afresh each round because settling a leaf can move births in its branch's
    // whole subtree. Equal births go to the lower branch index.
    for (std::size_t p = 1; p < pending.size(); ++p) {
      const double a = keyOf(pending[p]);
      const double b = keyOf(pending[pick]);
      if (a < b || (a == b && cand_.leaves[pending[p]].branch < cand_.leaves[pending[pick]].branch)) pick = p;
    }
    const int id = pending[pick];
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(pick));
    Leaf& leaf = cand_.leaves[id];
    if (!leaf.first) leaf.birth = branches[leaf.branch].birth;

    double score = settle(id);
    if (score < 1 && cand_.knot[id]) {
      // Try the limb back on its own schedule.
      const int c = leaf.branch;
      // Saved before asKnot() overwrites snapshot_, so the knot schedule can be put back.
      const double k0 = snapshot_[c];
      const double prior = cand_.priorBirth[c];
      asKnot(false, id, prior, minOf(0.72, 1 - prior));
      const double unknotted = settle(id);
      if (unknotted > score) {
        score = unknotted;
      } else {
        asKnot(true, id, k0, minOf(0.72, 1 - k0));
        settle(id);
      }
    }
    // Cuts go on while each one raises the score: with 0.5, then 0.6, then 0.58, the first cut
    // stays and the second is undone.
    while (score < 0.75 && !leaf.first) {
      const int k = subtrees_.cut(leaf.branch);
      if (k < 0) break;
      dirty_ = true;
      const double pruned = settle(id);
      if (pruned > score) {
        score = pruned;
        continue;
      }
      // The failed trial left a delay and tilt chosen for the cut shoot, so settle() must run
      // again once the flag is taken back.
      branches[k].cut = false;
      dirty_ = true;
      settle(id);
      break;
    }
    if (branches[leaf.branch].cut) continue;
    Prints prints;
    for (int i = 0; i < kSamples; ++i) prints[i] = moments_.footprintAt(leaf, i);
    moments_.keep(id, prints);
  }
}

// Delays count from snapshot_, not from the last trial, so settle() can go back to its best one. A
// first leaf that is no knot gets none and keeps its own birth.
void TipLeafPlacement::applyDelay(int id, double delta) {
  if (cand_.knot[id]) {
    later(id, delta);
  } else if (!cand_.leaves[id].first) {
    shift(id, delta);
  }
}

// Searches a delay for the leaf's branch and a turn for the leaf. A leaf keeps
// its branch's birth when it finds full room at once; otherwise the largest
// delay is tried, and when that helps, the smallest middle delay that comes
// within 0.02 of its score is taken.
double TipLeafPlacement::settle(int id) {
  Leaf& leaf = cand_.leaves[id];
  leaf.tilt = cand_.startTilt[id];
  const std::vector<double>& delays = cand_.knot[id] ? kKnotDelays : (leaf.first ? kFirstDelays : kTipDelays);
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
    // The moments depend on leaf.birth, which the delay may have just changed, so they are
    // gathered anew. Ascending order lets worst() compare against front().
    moments.clear();
    for (int i = 0; i < kSamples; ++i) {
      const double g = moments_.sample(i).g;
      if (g < 0.3 || moments_.sample(i).age > 0 || moments_.checkpoint(i) ||
          (leaf.birth <= g && g < leaf.birth + 0.08)) {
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
      // A best of 0.8 at the largest delay sets the bar at 0.78, so a middle delay scoring 0.79 is
      // taken, yet e stays 0.8 and is what gets returned.
      d = minOf(1, e - 0.02);
    }
  }
  applyDelay(id, bestDelay);
  leaf.tilt = cand_.startTilt[id] + bestOffset;
  return e;
}

TipLeafPlacement::Bases TipLeafPlacement::bases(int id, const std::vector<int>& moments) const {
  const Leaf& leaf = cand_.leaves[id];
  Bases out;
  for (const int i : moments) {
    const auto f = moments_.footprintAt(leaf, i);
    if (!f) continue;
    Base& b = out[i];
    b.shown = true;
    b.base = f->centre - Point{std::cos(f->angle), std::sin(f->angle)} * (f->length / 2);
    b.angle = f->angle;
    b.length = f->length;
    // The first leaf turns only as far as its branch has grown: at a share of 0.2 the weight is
    // smooth(0.5) = 0.5, so an offset of 0.6 turns it by 0.3.
    b.weight = leaf.first ? 1 - (1 - smooth(shape_.grown(leaf.branch, moments_.sample(i).g) / 0.4)) : 1.0;
  }
  return out;
}

// The smallest room over the moments, stopping as soon as it falls to `stop`;
// the moment that failed last is tried first.
double TipLeafPlacement::worst(const std::vector<int>& moments, const Bases& bases, double offset, double stop) {
  const int w0 = lastWorst_;
  // lastWorst_ may stem from another delay or leaf and be missing from these moments; its base is
  // then unshown and scores 9, which can't lower the result.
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
double TipLeafPlacement::one(int i, const Bases& bases, double offset, double stop) const {
  const Base& b = bases[i];
  if (!b.shown) return 9;
  const double angle = b.angle + offset * b.weight;
  const Footprint f{b.base + Point{std::cos(angle), std::sin(angle)} * (b.length / 2), angle, b.length};
  const bool young = moments_.sample(i).g < 0.35;
  // The score limit is turned back into a room limit: a stop of 0.7 becomes 0.9, since 0.9 · 3 − 2
  // = 0.7.
  double r = moments_.room(f, i, (young ? (stop + 2) / 3 : stop) + 1e-9);
  if (young && r < 1) r = r * 3 - 2;
  return r;
}

void TipLeafPlacement::delay(int b, double delta) {
  auto& branches = shape_.branches;
  const int end = subtrees_.end(b);
  for (int j = b; j < end; ++j) {
    branches[j].birth = snapshot_[j] + delta;
    branches[j].span = minOf(TreeShape::lengthFactor[branches[j].depth], 1 - branches[j].birth);
  }
}

void TipLeafPlacement::shift(int id, double delta) {
  Leaf& leaf = cand_.leaves[id];
  const int b = leaf.branch;
  // delay() sets the birth by this same sum, so exact equality shows that the delay already holds.
  if (!dirty_ && shape_.branches[b].birth == snapshot_[b] + delta) return;
  delay(b, delta);
  leaf.birth = shape_.branches[b].birth;
  moments_.repose(b, subtrees_.end(b), snapshot_[b]);
  dirty_ = false;
}

void TipLeafPlacement::later(int id, double delta) {
  Leaf& leaf = cand_.leaves[id];
  const int b = leaf.branch;
  if (!dirty_ && shape_.branches[b].birth == snapshot_[b] + delta) return;
  delay(b, delta);
  shape_.earlyLimbs[b] = shape_.branches[b].birth;
  leaf.birth = shape_.branches[b].birth;
  moments_.repose(b, subtrees_.end(b), 0);
  dirty_ = false;
}

void TipLeafPlacement::asKnot(bool on, int id, double birth, double span) {
  auto& branches = shape_.branches;
  Leaf& leaf = cand_.leaves[id];
  const int c = leaf.branch;
  cand_.knot[id] = on ? 1 : 0;
  // The shift is measured from the old birth, so this comes before the birth is overwritten. The
  // descendants' births then become their new starting births.
  subtrees_.follow(c, birth - branches[c].birth);
  const int end = subtrees_.end(c);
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

}  // namespace vamsu::app::tree
