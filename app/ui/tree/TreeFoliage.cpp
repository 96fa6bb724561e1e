// Leaves, blossoms, fruit and seed leaves: what grows on the wood.
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

namespace {

constexpr double kDegrees = 180 / kPi;

}  // namespace

QPainterPath TreeFrame::leafOutline(double ratio, double largest) const {
  // Straight pieces fine enough for the largest leaf drawn with them:
  // leaves are filled by the hundred, and QPainter would flatten the curves
  // again for every one.
  const double scale = largest * deviceScale(canvas);
  QPainterPath outline;
  outline.moveTo(0, 0);
  addQuadTo(outline, QPointF(0.46 * L, -ratio * L), QPointF(L, 0), scale);
  addQuadTo(outline, QPointF(0.46 * L, ratio * L), QPointF(0, 0), scale);
  return outline;
}

void TreeFrame::drawLeaf(QPointF at, double angle, double size, const QColor& colour, double open, double bend,
                         const QPainterPath* path, bool narrow) {
  const double d = size;
  if (d <= 0 || open <= 0) return;
  const QPainterPath& outline = path ? *path : leafPath;
  // The leaf's own turn and scale: its length and width when it is still
  // opening.
  double turn = angle;
  double sx = d;
  double sy = d;
  bool rib = false;
  if (open >= 1) {
    rib = d * L >= 13;
  } else {
    const double e = leafLength(open);
    double kw = leafWidth(open);
    if (narrow) kw = std::max(kw, std::min(0.85 * e, 1.0));
    turn = angle - bend * (1 - smooth(open));
    sx = d * e;
    sy = d * kw;
    rib = d * L * e >= 13 && kw > 0.5;
  }
  const QTransform saved = canvas.worldTransform();
  bool filled = false;
  if (DirectFill* direct = path ? nullptr : DirectScope::of(canvas)) {
    // Hundreds of leaves a frame: the leaf's transform to the device is
    // put together here, a translation, turn and scale on top of the
    // painter's, instead of through the painter.
    const QTransform base = saved * direct->worldToDevice();
    if (base.isAffine()) {
      const double c = std::cos(turn);
      const double sn = -std::sin(turn);
      const double tx = at.x() * base.m11() + at.y() * base.m21() + base.dx();
      const double ty = at.x() * base.m12() + at.y() * base.m22() + base.dy();
      const QTransform device(sx * (c * base.m11() + sn * base.m21()), sx * (c * base.m12() + sn * base.m22()),
                              sy * (c * base.m21() - sn * base.m11()), sy * (c * base.m22() - sn * base.m12()), tx,
                              ty);
      // Most leaves are at most the base size, and their outline needs
      // fewer corners.
      const std::vector<QPointF>& outlineCorners = std::max(sx, sy) <= 1 ? smallLeafCorners : leafCorners;
      const int corners = static_cast<int>(outlineCorners.size());
      filled = direct->fillOnDevice(outlineCorners.data(), &corners, 1, device, qPremultiply(colour.rgba()));
      // The midrib is drawn as QPainter draws it: a pen no wider than a
      // pixel as a thin line of that much ink, a wider one as the outline
      // of its round-capped stroke.
      const int ribEnd = static_cast<int>(ribCorners.size());
      if (filled && (!rib ||
                     direct->lineOnDevice(QPointF(0.08 * L, 0), QPointF(0.84 * L, 0), ribWidth(), device,
                                          qPremultiply(p.shade.rgba())) ||
                     direct->fillOnDevice(ribCorners.data(), &ribEnd, 1, device, qPremultiply(p.shade.rgba())))) {
        return;
      }
    }
  }
  QTransform local = saved;
  local.translate(at.x(), at.y());
  local.rotate(-turn * kDegrees);
  local.scale(sx, sy);
  canvas.setWorldTransform(local);
  if (!filled) {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    canvas.drawPath(outline);
  }
  if (rib) {
    QPen vein(p.shade, ribWidth());
    vein.setCapStyle(Qt::RoundCap);
    canvas.setPen(vein);
    canvas.drawLine(QPointF(0.08 * L, 0), QPointF(0.84 * L, 0));
    canvas.setPen(Qt::NoPen);
  }
  canvas.setWorldTransform(saved);
}

void TreeFrame::noteTip(QPointF at, double angle, double size, double open, double bend) {
  tipAngle = angle - bend * (1 - smooth(open));
  tip = at + QPointF(std::cos(tipAngle), -std::sin(tipAngle)) * (L * size * leafLength(open));
}

TreeFrame::Placed TreeFrame::place(const Leaf& leaf) const {
  const auto point = [this](int i, double t) { return at(i, t); };
  const auto way = [this](int i) { return TreeShape::wayOf((*bones)[i]) + sway[i]; };
  const Place pl = shape.where(leaf, r, point, way, shape.turnAt(leaf.branch, A) + sway[leaf.branch], g);
  return {toPx(pl.point), pl.angle};
}

std::pair<double, double> TreeFrame::shownOf(int i) const {
  const Leaf& leaf = shape.leaves[i];
  const double t = leaf.birth;
  double shown = clamp01((g - t) / 0.015);
  double open = 1;
  if (sc.from && sc.from->shown <= t && t < sc.target.shown) {
    shown = clamp01((sc.target.shown - t) / 0.015);
    open = clamp01((sc.ease - 0.5 * (t - sc.from->shown) / (sc.target.shown - sc.from->shown)) / 0.5);
  }
  if (leaf.tip && shown > 0) shown = 1;
  if (film) open = std::min(open, film->leaf(i));
  return {shown, open};
}

std::map<int, double> TreeFrame::freshAt(double growth, double freshValue,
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
  for (std::size_t li = 0; li < shape.leaves.size(); ++li) {
    const Leaf& leaf = shape.leaves[li];
    if (!leaf.tip) continue;
    const int i = static_cast<int>(li);
    const double e = visible ? (*visible)(i) : smooth((growth - leaf.birth) / 0.015);
    const double size =
        e * TreeShape::leafScale(growth) * shape.ownSize(leaf, shape.grown(leaf.branch, growth), growth);
    if (size <= 0) continue;
    int branch = leaf.branch;
    double key = leaf.birth;
    for (;;) {
      const int parent = shape.branches[branch].parent;
      if (parent < 0 || !(shape.branches[parent].birth < growth)) break;
      branch = parent;
      key = shape.branches[parent].birth;
    }
    list.push_back({i, size, key});
    total += size;
  }
  (void)total;
  std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.index > b.index;
  });
  std::vector<double> sizes;
  sizes.reserve(list.size());
  for (const Candidate& c : list) sizes.push_back(c.size);
  const std::vector<double> shares = freshShares(sizes, freshValue);
  for (std::size_t k = 0; k < shares.size(); ++k) out[list[k].index] = shares[k];
  return out;
}

std::vector<double> TreeFrame::freshShares(const std::vector<double>& sizes, double freshValue) {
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

void TreeFrame::elderLeaves() {
  if (!(A > 0)) return;
  const QColor colour = mix(p.tones[0], p.tones[1], 0.45);
  for (std::size_t ei = 0; ei < shape.elder.size(); ++ei) {
    const Leaf& leaf = shape.elder[ei];
    if (!(A > leaf.birth)) continue;
    const int b = leaf.branch;
    if (!(r[b] > 0)) continue;
    const double qq = clamp01((A - leaf.birth) / 0.12);
    const double angle = leaf.angle + shape.turns[b] * smooth(A) + sway[b] + (0.1 * std::sin(w + leaf.phase) + G) * 0.55;
    const double size = leaf.size * smooth(qq);
    const double open = film ? film->open(plan->elderStart[ei], 0.34) : 1.0;
    const double bend = 0.55 * (leaf.angle - (*bones)[b].dir());
    drawLeaf(px(b, leaf.along), angle, size, colour, open, bend);
  }
}

void TreeFrame::leaves() {
  const Look& look = sc.look;
  // Fresh leaves of this frame.
  if (sc.from) {
    const auto a = freshAt(sc.from->shown, sc.from->fresh, nullptr);
    const auto b = freshAt(sc.target.shown, sc.target.fresh, nullptr);
    std::set<int> keys;
    for (const auto& [i, _] : a) keys.insert(i);
    for (const auto& [i, _] : b) keys.insert(i);
    for (int i : keys) {
      const double old = a.count(i) ? a.at(i) : 0.0;
      const double now = b.count(i) ? b.at(i) : 0.0;
      fresh[i] = old + (now - old) * sc.ease;
    }
  } else if (film) {
    const std::function<double(int)> visible = [this](int i) {
      const auto [shown, open] = shownOf(i);
      return smooth(shown) * open;
    };
    fresh = freshAt(g, look.fresh, &visible);
  } else {
    fresh = freshAt(g, look.fresh, nullptr);
  }

  const double leafScale = TreeShape::leafScale(g);
  int counted = 0;
  for (std::size_t li = 0; li < shape.leaves.size(); ++li) {
    const Leaf& leaf = shape.leaves[li];
    const int i = static_cast<int>(li);
    const auto [shown, open] = shownOf(i);
    bool blossom = false;
    if (look.weekMet > 0) {
      const double full = film ? clamp01((look.shown - leaf.birth) / 0.015) : shown;
      if (full >= 1) {
        blossom = counted % 3 == 0;
        ++counted;
      }
    }
    if (shown <= 0) continue;
    const double shed = leaf.fades && A > 0 ? 1 - smooth((A - 0.05) / 0.5) : 1.0;
    if (shed <= 0) continue;
    const Placed placed = place(leaf);
    const double own = shape.ownSize(leaf, r[leaf.branch], g);
    const double size = leafScale * own * leaf.size * smooth(shown) * shed;
    QColor colour = p.tones[0];
    const double lift = leaf.light * v;
    if (lift > 0) colour = mix(p.tones[0], p.tones[2], lift);
    const auto f = fresh.find(i);
    if (f != fresh.end()) colour = mix(colour, p.tones[2], f->second);
    const double bend = leaf.tip ? 0.55 * leaf.tilt : 0.55 * (leaf.angle - (*bones)[leaf.branch].dir());
    const double angle = placed.angle + (0.1 * std::sin(w + leaf.phase) + G) * 0.55;
    drawLeaf(placed.point, angle, size, colour, open, bend);
    if (!blossom) continue;
    double h = look.weekMet >= 1 ? 1.0 : clamp01((look.weekMet - 0.5 * leaf.phase / 6.28) / 0.5);
    if (film) h = std::min(h, film->flower(i));
    if (open < 1) h = std::min(h, clamp01((open - 0.6) / 0.4));
    if (h <= 0) continue;
    const QPointF tipPoint =
        placed.point + QPointF(std::cos(angle), -std::sin(angle)) * (leaf.size * L * leafScale * own);
    const double petal = 0.27 * L * (h < 1 ? swell(h) : 1.0);
    const double heart = 0.09 * L * (h < 1 ? std::min(3 * h, 1.0) : 1.0);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(p.blossom);
    fillDisc(canvas, tipPoint, petal);
    canvas.setBrush(p.tones[0]);
    fillDisc(canvas, tipPoint, heart);
  }
}

std::vector<std::pair<int, double>> TreeFrame::fruitSpots(const TreeShape& shape, double shown, double weeksMet,
                                                          double age) {
  std::vector<std::pair<int, double>> out;
  double n = weeksMet;
  for (int end : shape.ends) {
    if (n <= 0) break;
    if (shape.grown(end, shown) < 0.5) continue;
    if (age >= 1.0 / 6 && std::count(shape.nearNest().begin(), shape.nearNest().end(), end) > 0) continue;
    out.emplace_back(end, clamp01(n));
    n -= 1;
  }
  return out;
}

namespace {

struct FruitSpot {
  int end;
  double amount;
};

std::vector<FruitSpot> spotsOf(const TreeShape& shape, double shown, double weeksMet, double age) {
  std::vector<FruitSpot> out;
  for (const auto& [end, amount] : TreeFrame::fruitSpots(shape, shown, weeksMet, age)) out.push_back({end, amount});
  return out;
}

double spreadOf(int end) {
  const double x = end * 0.618034;
  return x - std::floor(x);
}

}  // namespace

void TreeFrame::fruitsOf(bool stems) {
  const Look& look = sc.look;
  if (look.weeksMet <= 0 && (!sc.from || sc.target.weeksMet <= 0)) return;
  const double b = std::max(0.32 * L, 2.6);
  const auto nearNest = [this](int end) {
    return std::count(shape.nearNest().begin(), shape.nearNest().end(), end) > 0;
  };
  struct Hang {
    int end;
    double amount;
    double radius;
    double h;
  };
  std::vector<Hang> hangs;
  if (sc.from) {
    const auto old = spotsOf(shape, sc.from->shown, sc.from->weeksMet, sc.from->age);
    const auto now = spotsOf(shape, sc.target.shown, sc.target.weeksMet, sc.target.age);
    const auto find = [](const std::vector<FruitSpot>& list, int end) -> const FruitSpot* {
      for (const FruitSpot& s : list) if (s.end == end) return &s;
      return nullptr;
    };
    std::vector<const FruitSpot*> added;
    for (const FruitSpot& s : now) if (!find(old, s.end)) added.push_back(&s);
    const double targetRadius = std::max(
        0.32 * shape.leafLen * 0.9 * sc.side * zoom(shape, sc.target.shown, p.fit, sc.target.age), 2.6);
    for (int end : shape.ends) {
      const FruitSpot* o = find(old, end);
      const FruitSpot* n = find(now, end);
      if (o && n) {
        hangs.push_back({end, o->amount + (n->amount - o->amount) * sc.ease, b, 1});
      } else if (o) {
        hangs.push_back({end, o->amount, b, 1 - smooth(sc.ease / 0.55)});
      } else if (n) {
        const int j = static_cast<int>(std::find(added.begin(), added.end(), n) - added.begin());
        const int count = static_cast<int>(added.size());
        double x = 0.25;
        if (sc.target.shown != sc.from->shown) {
          x = clamp01((shape.growthAt(end, 0.5) - sc.from->shown) / (sc.target.shown - sc.from->shown));
          x = std::clamp(x, 0.25, 0.35);
        }
        const double start = std::clamp(x + 0.06 * j, 0.0, std::max(0.58 - 0.06 * (count - j - 1), 0.0));
        const double amount = n->amount * clamp01((sc.ease - start) / std::min(1 - start, 0.6));
        hangs.push_back({end, amount, targetRadius, 1});
      }
    }
    if (film) {
      for (Hang& hg : hangs) {
        const double full = std::max(shape.grown(hg.end, sc.target.shown), 1e-9);
        hg.amount = std::min(hg.amount, smooth((r[hg.end] / full - 0.6) / 0.4));
      }
    }
  } else if (film) {
    const auto spots = spotsOf(shape, look.shown, look.weeksMet, look.age);
    for (std::size_t rank = 0; rank < spots.size(); ++rank) {
      const FruitSpot& spot = spots[rank];
      if (!(r[spot.end] > 0)) continue;
      const double soon = film->soon(static_cast<int>(rank), shape.growthAt(spot.end, 0.85));
      hangs.push_back({spot.end, std::min(spot.amount, soon), b, 1});
    }
  } else {
    double n = look.weeksMet;
    for (int end : shape.ends) {
      if (n <= 0) break;
      if (r[end] < 0.5 || (A >= 1.0 / 6 && nearNest(end))) continue;
      hangs.push_back({end, clamp01(n), b, 1});
      n -= 1;
    }
  }

  const double stemWidth = std::max(0.18 * b, 0.7);
  const QColor shine = [&] {
    QColor c = mix(p.fruit, QColor(Qt::white), 0.55);
    c.setAlphaF(0.85f * c.alphaF());
    return c;
  }();
  for (const Hang& hg : hangs) {
    if (hg.amount <= 0 || hg.h <= 0) continue;
    const int end = hg.end;
    const double spread = spreadOf(end);
    const double along = A > 0 ? 0.8 - smooth(A) * 0.3 * spread : 0.8;
    const double hang = A > 0 ? 1 + smooth(A) * 0.9 * (spreadOf(end) + 0.5 - std::floor(spread + 0.5)) : 1.0;
    const double u = (0.06 * std::sin(shape.branches[end].phase + 1.6 * w) + 0.12 * G) * 0.55;
    const QPointF dir(std::sin(u), std::cos(u));
    const QPointF top = px(end, along);
    double stemLength, berryRadius, beyond;
    if (hg.amount >= 1 && hg.h >= 1) {
      stemLength = 2 * hg.radius * hang;
      berryRadius = hg.radius;
      beyond = 0.8 * hg.radius;
    } else {
      const double grow = swell((hg.amount - 0.25) / 0.75);
      const double reach = smooth(hg.amount / 0.45);
      stemLength = 2 * hg.radius * hang * reach * hg.h;
      berryRadius = hg.radius * grow * hg.h;
      beyond = 0.8 * hg.radius * grow * hg.h;
    }
    const QPointF stemEnd = top + dir * stemLength;
    if (stems) {
      if (stemLength > 0) penLine(canvas, top, stemEnd, stemWidth, p.wood);
      continue;
    }
    if (berryRadius <= 0) continue;
    const QPointF centre = stemEnd + dir * beyond;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(p.fruit);
    fillDisc(canvas, centre, berryRadius);
    if (berryRadius >= 3) {
      canvas.setBrush(shine);
      fillDisc(canvas, centre + QPointF(-0.32, -0.32) * berryRadius, 0.3 * berryRadius);
    }
  }
}

void TreeFrame::seedLeaves() {
  const double goneNow = film ? film->gone() : gone(g);
  double amount = tree::seedLeaves(g, goneNow);
  double open = film ? film->seedLeaves() : 1.0;
  if (sc.from && tree::seedLeaves(sc.from->shown) == 0 && sc.from->shown < 0.07 &&
      tree::seedLeaves(sc.target.shown) > 0) {
    amount = tree::seedLeaves(sc.target.shown);
    open = std::min(open, clamp01((sc.ease - 0.15) / 0.85));
  }
  const bool young = film && plan->young > 0;
  bool drew = false;
  if (amount > 0 && r[0] > 0) {
    double e = 1.25 * amount;
    if (young) e *= film->seedLeafSize();
    QPointF at = px(0, shape.cotyledonAt(g));
    const double f = smooth(goneNow);
    if (f > 0) at.setY(at.y() + (origin.y() - at.y() + L * e) * f);
    const double tilt = young ? hookDir * hookAngle : 0.0;
    const double closed = young ? film->closed() : 0.0;
    canvas.save();
    if (young || goneNow > 0) {
      canvas.setClipRect(QRectF(QPointF(origin.x() - sc.side, origin.y() - 2 * sc.side),
                                QPointF(origin.x() + sc.side, origin.y())),
                         Qt::IntersectClip);
    }
    QPainterPath narrowPath;
    const QPainterPath* outline = &leafPath;
    if (goneNow > 0) {
      const double ratio = leafWidthOf(shape.leafForm) * (1 - 0.55 * smooth(goneNow / 0.6));
      narrowPath = leafOutline(ratio, 2);
      outline = &narrowPath;
    }
    for (double sideSign : {1.0, -1.0}) {
      const double spreadAngle = 0.95 + 0.25 * smooth((g - 0.055) / 0.06) +
                                 (0.55 - cotyledonOpen(g)) * smooth((goneNow - 0.1) / 0.5) +
                                 0.0275 * std::sin(1.4 * w + sideSign) - closed;
      const double angle = sway[0] + kPi / 2 - tilt + spreadAngle * sideSign;
      const double bend = young ? 0.0 : 0.8 * sideSign;
      if (sideSign > 0) noteTip(at, angle, e, open, bend);
      drawLeaf(at, angle, e, p.tones[0], open, bend, outline, true);
    }
    canvas.restore();
    drew = true;
  }
  if (film && film->seedShown() > 0) {
    seed(drew ? tip : std::nullopt, film->seedShown() * seedSeen, tipAngle, seedLift);
  }
}

}  // namespace vamsu::app::tree
