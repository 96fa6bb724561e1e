// Leaves, elder leaves and blossoms.
#include "app/ui/tree/TreeFoliage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/LeafStamp.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

// The wind is copied out of the frame here, so TreeFrame::setUp() must have run before; until then
// w and G still hold 0.
TreeFoliage::TreeFoliage(const TreeFrame& frame, LeafStamp& stamp)
    : f_(frame), canvas_(frame.canvas), stamp_(stamp), w_(2.3 * frame.w), G_(0.05 * frame.G) {}

TreeFoliage::Placed TreeFoliage::place(const Leaf& leaf) const {
  const auto point = [this](int i, double t) { return f_.at(i, t); };
  // The bones stand without wind, so the sway is added to their direction; f_.at() has already
  // turned the points by it.
  const auto way = [this](int i) { return TreeShape::wayOf((*f_.bones)[i]) + f_.sway[i]; };
  const Place pl =
      f_.shape.where(leaf, f_.r, point, way, f_.shape.turnAt(leaf.branch, f_.A) + f_.sway[leaf.branch], f_.g);
  return {f_.toPx(pl.point), pl.angle};
}

std::pair<double, double> TreeFoliage::shownOf(int i) const {
  const Leaf& leaf = f_.shape.leaves[i];
  const double t = leaf.birth;
  // A leaf comes in over 0.015 of growth after its birth: born at 0.3, it is half shown at 0.3075.
  double shown = clamp01((f_.g - t) / 0.015);
  double open = 1;
  // Leaves born between the old and the target growth are measured against the target instead of
  // the moving growth, and unfold in order of birth. The birth sets a start between ease 0 and
  // 0.5, and unfolding takes another 0.5: a leaf born halfway opens from ease 0.25 to 0.75.
  if (f_.sc.from && f_.sc.from->shown <= t && t < f_.sc.target.shown) {
    shown = clamp01((f_.sc.target.shown - t) / 0.015);
    open = clamp01((f_.sc.ease - 0.5 * (t - f_.sc.from->shown) / (f_.sc.target.shown - f_.sc.from->shown)) / 0.5);
  }
  // A tip leaf skips the partial stage: as soon as it shows at all it counts as fully shown.
  if (leaf.tip && shown > 0) shown = 1;
  if (f_.film) open = std::min(open, f_.film->leaf(i));
  return {shown, open};
}

std::map<int, double> TreeFoliage::freshAt(double growth, double freshValue,
                                           const std::function<double(int)>* visible) const {
  std::map<int, double> out;
  if (freshValue <= 0) return out;
  struct Candidate {
    int index;
    double size;
    double key;
  };
  std::vector<Candidate> list;
  double total = 0;
  for (std::size_t li = 0; li < f_.shape.leaves.size(); ++li) {
    const Leaf& leaf = f_.shape.leaves[li];
    if (!leaf.tip) continue;
    const int i = static_cast<int>(li);
    // Without a callback the size follows from growth alone, so this also works for a growth other
    // than the frame's own.
    const double e = visible ? (*visible)(i) : smooth((growth - leaf.birth) / 0.015);
    const double size =
        e * TreeShape::leafScale(growth) * f_.shape.ownSize(leaf, f_.shape.grown(leaf.branch, growth), growth);
    if (size <= 0) continue;
    int branch = leaf.branch;
    double key = leaf.birth;
    for (;;) {
      const int parent = f_.shape.branches[branch].parent;
      if (parent < 0 || !(f_.shape.branches[parent].birth < growth)) break;
      branch = parent;
      key = f_.shape.branches[parent].birth;
    }
    list.push_back({i, size, key});
    total += size;
  }
  (void)total;
  // The order decides who lights up, since freshShares serves the front first and stops when
  // nothing is left. Equal keys fall back on the index, which is unique, so the same leaves win in
  // the next frame.
  std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.index > b.index;
  });
  std::vector<double> sizes;
  sizes.reserve(list.size());
  for (const Candidate& c : list) sizes.push_back(c.size);
  const std::vector<double> shares = freshShares(sizes, freshValue);
  // The shares can be fewer than the candidates; leaves beyond them get no entry, which readers
  // must take as 0.
  for (std::size_t k = 0; k < shares.size(); ++k) out[list[k].index] = shares[k];
  return out;
}

// Sizes 1, 1, 1 with a fresh value of 1.5 give shares 1 and 0.5, and the third leaf ends the walk.
// The cap shows on big crowns: twenty leaves of size 1 total 20, so the cap is 7 and a fresh value
// of 10 still lights only seven.
std::vector<double> TreeFoliage::freshShares(const std::vector<double>& sizes, double freshValue) {
  std::vector<double> out;
  if (freshValue <= 0) return out;
  double total = 0;
  for (double size : sizes) total += size;
  const double cap = std::max(0.35 * total, 3.0);
  double u = 0;
  for (double size : sizes) {
    const double f = clamp01(freshValue - u) * clamp01(cap - u);
    if (!(f > 0)) break;
    out.push_back(f);
    u += size;
  }
  return out;
}

void TreeFoliage::drawElderLeaves() {
  if (!(f_.A > 0)) return;
  const QColor colour = mix(f_.p.tones[0], f_.p.tones[1], 0.45);
  for (std::size_t ei = 0; ei < f_.shape.elder.size(); ++ei) {
    const Leaf& leaf = f_.shape.elder[ei];
    if (!(f_.A > leaf.birth)) continue;
    const int b = leaf.branch;
    if (!(f_.r[b] > 0)) continue;
    const double qq = clamp01((f_.A - leaf.birth) / 0.12);
    const double angle =
        leaf.angle + f_.shape.turns[b] * smooth(f_.A) + f_.sway[b] + (0.1 * std::sin(w_ + leaf.phase) + G_) * 0.55;
    const double size = leaf.size * smooth(qq);
    // elderStart is read with the index of shape.elder, so both lists must run in the same order.
    // The plan is set whenever the film is.
    const double open = f_.film ? f_.film->open(f_.plan->elderStart[ei], 0.34) : 1.0;
    const double bend = 0.55 * (leaf.angle - (*f_.bones)[b].dir());
    stamp_.draw(f_.px(b, leaf.along), angle, size, colour, open, bend);
  }
}

void TreeFoliage::drawLeaves() {
  const Look& look = f_.sc.look;
  // Fresh leaves of this frame.
  if (f_.sc.from) {
    // In a transition the freshness is worked out for both ends and blended by ease, a leaf
    // missing at one end counting as 0 there. A leaf going from 0 to 0.8 has 0.2 at ease 0.25.
    const auto a = freshAt(f_.sc.from->shown, f_.sc.from->fresh, nullptr);
    const auto b = freshAt(f_.sc.target.shown, f_.sc.target.fresh, nullptr);
    std::set<int> keys;
    for (const auto& [i, _] : a) keys.insert(i);
    for (const auto& [i, _] : b) keys.insert(i);
    for (int i : keys) {
      const double old = a.count(i) ? a.at(i) : 0.0;
      const double now = b.count(i) ? b.at(i) : 0.0;
      fresh_[i] = old + (now - old) * f_.sc.ease;
    }
  } else if (f_.film) {
    // During the film a leaf weighs in by what can be seen of it, so one that is still closed
    // takes no share of the freshness.
    const std::function<double(int)> visible = [this](int i) {
      const auto [shown, open] = shownOf(i);
      return smooth(shown) * open;
    };
    fresh_ = freshAt(f_.g, look.fresh, &visible);
  } else {
    fresh_ = freshAt(f_.g, look.fresh, nullptr);
  }

  const double leafScale = TreeShape::leafScale(f_.g);
  int counted = 0;
  for (std::size_t li = 0; li < f_.shape.leaves.size(); ++li) {
    const Leaf& leaf = f_.shape.leaves[li];
    const int i = static_cast<int>(li);
    const auto [shown, open] = shownOf(i);
    bool blossom = false;
    if (look.weekMet > 0) {
      // Every third fully shown leaf bears a blossom. The film counts against the final growth
      // instead of its current one, and the count runs before the skips below; otherwise blossoms
      // would hop to other leaves as leaves appear or are shed.
      const double full = f_.film ? clamp01((look.shown - leaf.birth) / 0.015) : shown;
      if (full >= 1) {
        blossom = counted % 3 == 0;
        ++counted;
      }
    }
    if (shown <= 0) continue;
    // Leaves marked as fading shrink away between age 0.05 and 0.55; the others keep their size.
    const double shed = leaf.fades && f_.A > 0 ? 1 - smooth((f_.A - 0.05) / 0.5) : 1.0;
    if (shed <= 0) continue;
    const Placed placed = place(leaf);
    const double own = f_.shape.ownSize(leaf, f_.r[leaf.branch], f_.g);
    const double size = leafScale * own * leaf.size * smooth(shown) * shed;
    QColor colour = f_.p.tones[0];
    const double lift = leaf.light * f_.v;
    if (lift > 0) colour = mix(f_.p.tones[0], f_.p.tones[2], lift);
    const auto f = fresh_.find(i);
    if (f != fresh_.end()) colour = mix(colour, f_.p.tones[2], f->second);
    const double bend = leaf.tip ? 0.55 * leaf.tilt : 0.55 * (leaf.angle - (*f_.bones)[leaf.branch].dir());
    const double angle = placed.angle + (0.1 * std::sin(w_ + leaf.phase) + G_) * 0.55;
    stamp_.draw(placed.point, angle, size, colour, open, bend);
    if (!blossom) continue;
    // While the week is only partly met, the phase staggers the blossoms: at weekMet 0.5 a leaf of
    // phase 0 has its blossom fully open, one of phase 3.14 half open.
    double h = look.weekMet >= 1 ? 1.0 : clamp01((look.weekMet - 0.5 * leaf.phase / 6.28) / 0.5);
    if (f_.film) h = std::min(h, f_.film->flower(i));
    // A blossom waits until its leaf is 0.6 open; at 0.8 it may be half out.
    if (open < 1) h = std::min(h, clamp01((open - 0.6) / 0.4));
    if (h <= 0) continue;
    // The sine is negated because angles count upwards while pixel rows run down.
    const QPointF tipPoint =
        placed.point + QPointF(std::cos(angle), -std::sin(angle)) * (leaf.size * f_.L * leafScale * own);
    const double petal = 0.27 * f_.L * (h < 1 ? swell(h) : 1.0);
    // The heart is full at a third of the opening, ahead of the petals around it.
    const double heart = 0.09 * f_.L * (h < 1 ? std::min(3 * h, 1.0) : 1.0);
    canvas_.setPen(Qt::NoPen);
    canvas_.setBrush(f_.p.blossom);
    fillDisc(canvas_, tipPoint, petal);
    canvas_.setBrush(f_.p.tones[0]);
    fillDisc(canvas_, tipPoint, heart);
  }
}

}  // namespace vamsu::app::tree
