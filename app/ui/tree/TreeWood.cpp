// The wood of a tree and, on an old tree, its foot, hole, knots and stubs.
#include "app/ui/tree/TreeWood.h"

#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

namespace {

// Turns the branches of a tree into filled outlines, the trunk first, and ages the wood with
// roots, moss, bark lines, a hole, knots and broken stubs. Each branch is sampled into a right and
// a left edge; those of the trunk also go to the foot, which places everything on them and returns
// the hole without painting it. The hole is painted once all branches are down, and the knots keep
// clear of it. Fills go straight to the device where the painter allows it and fall back to
// QPainter paths.
const QColor kMoss = QColor::fromRgba(0xFF86A267);

// The point on `points` (from the foot up) at height y, between the first
// point at or above it and the one before.
QPointF edgeAt(const std::vector<QPointF>& points, double y) {
  // Expects at least one point, with y falling from the foot up. A y below the foot runs on along
  // the first piece: between y 100 and 90, a y of 105 gives t = -0.5.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].y() <= y) {
      const QPointF a = points[i - 1];
      const QPointF b = points[i];
      // A level piece would divide by zero below.
      if (a.y() == b.y()) return a;
      const double t = (y - a.y()) / (b.y() - a.y());
      return a + (b - a) * t;
    }
  }
  return points.back();
}

}  // namespace

TreeWood::TreeWood(const TreeFrame& frame) : f_(frame), canvas_(frame.canvas) {}

void TreeWood::draw() {
  const std::size_t n = f_.shape.branches.size();
  const double scale = deviceScale(canvas_);
  canvas_.setPen(Qt::NoPen);
  canvas_.setBrush(f_.p.wood);
  for (std::size_t bi = 0; bi < n; ++bi) {
    const int i = static_cast<int>(bi);
    if (!(f_.r[i] > 0)) continue;
    const Branch& b = f_.shape.branches[i];
    // The foot indexes the trunk's edges by rows 0 to 16, so its step count has to stay 16.
    const int steps = i == 0 ? 16 : 7;
    std::vector<QPointF> right, left;
    right.reserve(steps + 1);
    left.reserve(steps + 1);
    for (int kk = 0; kk <= steps; ++kk) {
      const double t = static_cast<double>(kk) / steps;
      const QPointF c = f_.px(i, t);
      // The direction is taken across 0.04 of the branch, and across half of that at its ends,
      // where the clamped parameter stops.
      const QPointF d = f_.px(i, std::min(t + 0.02, 1.0)) - f_.px(i, std::max(t - 0.02, 0.0));
      const double len = lengthOf(d);
      // For a branch going straight up, d is (0, -1) and the normal (1, 0), which is what makes
      // `right` the right side. Two equal points have no direction and get the same normal.
      const QPointF normal = len > 0 ? QPointF(-d.y() / len, d.x() / len) : QPointF(1, 0);
      // Thin twigs are kept at least 0.9 wide so that they do not fade away.
      const double half = std::max(f_.widthAt(i, t), 0.9) / 2;
      right.push_back(c + normal * half);
      left.push_back(c - normal * half);
    }
    const double tipHalf = std::max(f_.widthAt(i, 1), 0.9) / 2;
    // A disc over a branch's base hides the joint.
    const auto joint = [&] {
      if (b.depth >= 1) fillDisc(canvas_, (right[0] + left[0]) / 2, lengthOf(right[0] - left[0]) / 2);
    };
    // The outline goes up the left side and back down the right: the same
    // polygon as up the right and down the left, turning the way the tip's
    // disc does (clockwise on screen), so that where the disc overlaps the
    // outline in the winding fill nothing cancels out into a hole. The
    // joint's disc goes into the same fill: in one colour that is what
    // laying it on top shows, for one fill instead of two. Returns how many
    // polygons the corners hold, none when a disc is too large for them.
    thread_local std::vector<QPointF> corners;
    // Holds the running end of each polygon in `corners`. A branch of 7 steps has 16 outline
    // corners; with discs of 12 and 10 corners the ends are 16, 28 and 38.
    int ends[3] = {};
    const auto outlineCorners = [&]() -> int {
      corners.assign(left.begin(), left.end());
      corners.insert(corners.end(), right.rbegin(), right.rend());
      ends[0] = static_cast<int>(corners.size());
      const int discCorners = appendDisc(corners, f_.px(i, 1), tipHalf, scale);
      ends[1] = ends[0] + discCorners;
      if (discCorners == 0) return 0;
      if (b.depth < 1) return 2;
      const int jointCorners = appendDisc(corners, (right[0] + left[0]) / 2, lengthOf(right[0] - left[0]) / 2, scale);
      ends[2] = ends[1] + jointCorners;
      return jointCorners > 0 ? 3 : 0;
    };
    // A branch is filled past QPainter where it can be; the trunk below.
    if (DirectFill* direct = i != 0 ? DirectScope::of(canvas_) : nullptr) {
      const int polygons = outlineCorners();
      if (polygons > 0 &&
          direct->fill(corners.data(), ends, polygons, canvas_.worldTransform(), qPremultiply(f_.p.wood.rgba()))) {
        // The joint's disc was already among the polygons, so the path and joint() below are
        // skipped. A refused fill drops through to them.
        continue;
      }
    }
    QPainterPath outline;
    outline.moveTo(left[0]);
    for (std::size_t kk = 1; kk < left.size(); ++kk) outline.lineTo(left[kk]);
    for (std::size_t kk = right.size(); kk-- > 0;) outline.lineTo(right[kk]);
    outline.closeSubpath();
    addDisc(outline, f_.px(i, 1), tipHalf, scale);
    // With Qt's default odd-even rule the overlap of outline and tip disc would be left empty.
    outline.setFillRule(Qt::WindingFill);
    if (i == 0) {
      // Kept whole, before the cut at the ground, which is applied only while painting.
      trunk_ = outline;
      // The trunk is cut off at the ground. Under a transform that only
      // scales, QPainter's clip to the ground is whole device rows, the
      // ground's height rounded, and the trunk is filled past it above them.
      bool filled = false;
      if (DirectFill* direct = DirectScope::of(canvas_)) {
        const QTransform toDevice = canvas_.worldTransform() * direct->worldToDevice();
        if (toDevice.type() <= QTransform::TxScale) {
          // INT_MAX stands for no cut, as a tree with no age share has no foot to hide the trunk's
          // lower end.
          const int ground = f_.A > 0 ? qRound(toDevice.map(QPointF(0, f_.origin.y() + 0.5)).y()) : INT_MAX;
          const int polygons = outlineCorners();
          filled = polygons > 0 && direct->fillOnDevice(corners.data(), ends, polygons, toDevice,
                                                         qPremultiply(f_.p.wood.rgba()), ground);
        }
      }
      if (f_.A > 0) {
        if (!filled) {
          canvas_.save();
          canvas_.setClipRect(QRectF(QPointF(-1e5, -1e5), QPointF(1e5, f_.origin.y() + 0.5)));
          canvas_.drawPath(outline);
          canvas_.restore();
        }
        // The foot comes before the other branches, so limbs are laid over its roots, moss and
        // bark.
        hole_ = foot(right, left);
        // The foot changes pen and brush, and the branches still to come need the plain wood
        // again.
        canvas_.setPen(Qt::NoPen);
        canvas_.setBrush(f_.p.wood);
      } else if (!filled) {
        canvas_.drawPath(outline);
      }
      continue;
    }
    canvas_.drawPath(outline);
    joint();
  }
  // Waits until here so that no limb covers the opening.
  if (hole_) drawHole(*hole_);
  if (f_.A > 0) {
    knots();
    stubs();
  }
}

void TreeWood::knots() {
  const QColor colour = f_.bg(0.7 * f_.p.shade.alphaF());
  for (const Knot& knot : f_.shape.knots) {
    const int i = knot.branch;
    if (!(f_.r[i] > 0)) continue;
    const double l = smooth((f_.A - knot.showAge) / 0.3);
    if (l <= 0) continue;
    const Branch& b = f_.shape.branches[i];
    const double t = knot.along;
    // The width runs evenly from base to tip before growth and age scale it: 10 at the base and 4
    // at the tip give 7 halfway along.
    double W = (b.width + (b.tipWidth - b.width) * t) * std::pow(f_.r[i], 1.3) * f_.s * stout(b.depth, t, f_.A);
    // Leaves out knots too small to read. Fully shown, one needs a W of about 9.6.
    if (0.42 * W * l < 4) continue;
    const QPointF d = f_.px(i, std::min(t + 0.03, 1.0)) - f_.px(i, std::max(t - 0.03, 0.0));
    const double len = lengthOf(d);
    if (len <= 0) continue;
    const QPointF normal(-d.y() / len, d.x() / len);
    const QPointF centre = f_.px(i, t) + normal * (knot.side * 0.14 * W);
    // A knot whose centre falls in the hole, or within 0.45 W of it, is left out, so it does not
    // lie across the rim.
    if (hole_) {
      const double grow = 0.45 * W;
      if (hole_->rect.adjusted(-grow, -grow, grow, grow).contains(centre)) continue;
    }
    canvas_.save();
    canvas_.translate(centre);
    // Both atan2 on screen coordinates and QPainter's rotation turn clockwise here, so no sign is
    // flipped.
    canvas_.rotate(std::atan2(d.y(), d.x()) * 180 / kPi);
    canvas_.setPen(Qt::NoPen);
    canvas_.setBrush(colour);
    fillEllipse(canvas_, QPointF(0, 0), 0.18 * W * l, 0.065 * W * l);
    canvas_.restore();
  }
}

void TreeWood::stubs() {
  for (const Stub& stub : f_.shape.stubs) {
    const int i = stub.branch;
    if (!(f_.r[i] > 0)) continue;
    const double mm = smooth((f_.A - stub.showAge) / 0.3);
    if (mm <= 0) continue;
    const Branch& b = f_.shape.branches[i];
    const double t = stub.along;
    const double W = (b.width + (b.tipWidth - b.width) * t) * std::pow(f_.r[i], 1.3) * f_.s * stout(b.depth, t, f_.A);
    const QPointF d = f_.px(i, std::min(t + 0.03, 1.0)) - f_.px(i, std::max(t - 0.03, 0.0));
    const double len = lengthOf(d);
    if (len <= 0) continue;
    const QPointF dUnit = d / len;
    const QPointF n(-dUnit.y(), dUnit.x());
    // The stub starts inside the wood, 0.3 W off the middle, which buries its base in the branch.
    const QPointF Q = f_.px(i, t) + n * (stub.side * 0.3 * W);
    // Turned by -0.9 turn counter-clockwise with y up: clockwise on screen
    // for a positive turn.
    const double turnBy = -0.9 * stub.side;
    // On an upright branch a side of 1 gives -90 + 51.6 = -38.4 degrees, so the stub leans up and
    // to the right, the side its base is on.
    const double screenAngle = std::atan2(dUnit.y(), dUnit.x()) - turnBy;
    const QPointF u(std::cos(screenAngle), std::sin(screenAngle));
    const QPointF vv(-u.y(), u.x());
    const double N = stub.length * f_.s * mm;
    const QPointF R = Q + u * N;
    // The length limits the thickness too, which keeps short stubs slender: W 40 and N 20 give
    // min(8.8, 6) = 6.
    const double M = std::min(0.22 * W, 0.3 * N);
    const double P = 0.62 * M;
    QPainterPath outline;
    // The outline starts wide at the branch, narrows along the stub, runs over a jagged break
    // around R and comes back mirrored to the other side.
    outline.moveTo(Q + vv * (1.5 * M) - dUnit * (0.4 * M));
    outline.quadTo(Q + vv * M, Q + u * (0.45 * N) + vv * (0.84 * M));
    outline.lineTo(R + vv * P);
    outline.lineTo(R + u * (0.55 * P) + vv * (0.55 * P));
    outline.lineTo(R + u * (0.2 * P) + vv * (0.15 * P));
    outline.lineTo(R + u * (0.7 * P) - vv * (0.2 * P));
    outline.lineTo(R + u * (0.1 * P) - vv * (0.6 * P));
    outline.lineTo(R + u * (0.25 * P) - vv * P);
    outline.lineTo(Q + u * (0.45 * N) - vv * (0.84 * M));
    outline.quadTo(Q - vv * M, Q - vv * (1.5 * M) + dUnit * (0.4 * M));
    outline.closeSubpath();
    canvas_.setPen(Qt::NoPen);
    canvas_.setBrush(f_.p.wood);
    canvas_.drawPath(outline);
    if (P >= 1.5) {
      canvas_.save();
      canvas_.translate(R + u * (0.25 * P));
      canvas_.rotate(screenAngle * 180 / kPi);
      canvas_.setBrush(mix(f_.p.wood, f_.opaqueBg(), 0.12));
      fillEllipse(canvas_, QPointF(0, 0), 0.35 * P, 0.85 * P);
      canvas_.restore();
    }
    if (P >= 2.5) {
      QPen pen(f_.bg(std::min(1.3 * f_.p.shade.alphaF(), 1.0)), std::max(0.14 * P, 0.7));
      pen.setCapStyle(Qt::RoundCap);
      canvas_.setPen(pen);
      canvas_.drawLine(Q + u * (0.3 * N) + vv * (0.2 * M), R - u * (0.3 * P) + vv * (0.1 * P));
    }
  }
}

// Paints what grows at the trunk's base and works out the hole, which is empty while the tree is
// too young or the trunk too thin. Both edges must hold the trunk's 17 points, foot first.
std::optional<HoleOf> TreeWood::foot(const std::vector<QPointF>& right, const std::vector<QPointF>& left) {
  const double wTrunk = lengthOf(right[0] - left[0]);
  const double y0 = f_.origin.y() + 0.5;
  const QColor woodColour = f_.p.wood;
  canvas_.setPen(Qt::NoPen);
  canvas_.setBrush(woodColour);
  for (const GroundLine& root : f_.shape.roots) {
    const double l = smooth((f_.A - root.showAge) / 0.4);
    if (l <= 0) continue;
    const double spread = root.side;
    const std::vector<QPointF>& sideOf = spread > 0 ? right : left;
    const double h = wTrunk * root.b;
    // The root's upper end climbs the trunk's edge with l while its outer end moves along the
    // ground, so it grows both ways at once.
    const QPointF E = edgeAt(sideOf, f_.origin.y() - h * l);
    QPainterPath flare;
    flare.moveTo(f_.origin.x(), E.y());
    flare.lineTo(E);
    flare.quadTo(QPointF(E.x() + spread * (root.a * f_.s * l * 0.12 + 0.4 * std::abs(sideOf[0].x() - E.x())),
                         f_.origin.y() - 0.08 * h * l),
                 QPointF(sideOf[0].x() + spread * root.a * f_.s * l, y0));
    flare.lineTo(f_.origin.x(), y0);
    flare.closeSubpath();
    canvas_.drawPath(flare);
  }
  for (const GroundLine& crawl : f_.shape.crawl) {
    const double mm = smooth((f_.A - crawl.showAge) / 0.35);
    if (mm <= 0) continue;
    const double spread = crawl.side;
    const std::vector<QPointF>& sideOf = spread > 0 ? right : left;
    // Starting a tenth of the trunk's width inside the edge leaves no gap between trunk and root.
    const double x0 = sideOf[0].x() - spread * wTrunk * 0.1;
    QPainterPath line;
    line.moveTo(x0, y0);
    for (int kk = 0; kk <= 24; ++kk) {
      const double F = kk / 24.0;
      const double x = x0 + F * spread * crawl.a * f_.s * mm;
      // The cosine makes two humps: highest at the trunk, down to the ground at F = 0.5, then a
      // lower one, about 0.31 of the full height at F = 0.75 before the ripple, and flat again at
      // F = 1.
      const double y = f_.origin.y() - (wTrunk * crawl.b) * mm * std::pow(1 - F, 0.35) *
                                        (0.5 * std::cos(2 * kPi * F) + 0.5) * (0.12 * std::sin(9 * F + spread) + 1);
      line.lineTo(x, y);
    }
    line.lineTo(x0 + spread * crawl.a * f_.s * mm, y0);
    line.closeSubpath();
    canvas_.drawPath(line);
  }
  const bool lightWood = luminanceOf(woodColour) > 0.5;
  const double mossShare = smooth((f_.A - 0.55) / 0.35);
  const bool moss = mossShare > 0 && wTrunk >= 8;
  if (moss) {
    canvas_.save();
    // The tufts are ellipses centred on the ground line, and this clip leaves their upper halves.
    canvas_.setClipRect(QRectF(QPointF(f_.origin.x() - 3 * wTrunk, f_.origin.y() - 2 * wTrunk),
                               QPointF(f_.origin.x() + 3 * wTrunk, f_.origin.y())),
                        Qt::IntersectClip);
    canvas_.setBrush(withAlpha(mix(woodColour, kMoss, lightWood ? 0.55 : 0.45), 0.9 * mossShare));
    // Centre, half width and half height in trunk widths: on a trunk 50 wide the first tuft sits
    // 23 to the left, reaches 11 to each side and rises 6.5.
    static constexpr std::array<std::array<double, 3>, 4> kTufts = {
        {{-0.46, 0.22, 0.13}, {-0.2, 0.14, 0.07}, {0.3, 0.18, 0.1}, {0.56, 0.13, 0.06}}};
    for (const auto& t : kTufts) {
      canvas_.drawEllipse(QPointF(f_.origin.x() + t[0] * wTrunk, f_.origin.y()), t[1] * wTrunk, t[2] * wTrunk);
    }
    canvas_.restore();
  }
  std::optional<HoleOf> hollow;
  const double kHole = smooth((f_.A - 0.45) / 0.2722);
  if (kHole > 0) {
    // Picks the sampled row nearest to the hole's height: 0.3 * 16 = 4.8 gives row 5. The clamp
    // keeps the index inside the edges.
    const int j = std::clamp(static_cast<int>(std::lround(f_.shape.hollow.height * 16)), 0, 16);
    const QPointF c = (right[j] + left[j]) / 2;
    const double d = lengthOf(right[j] - left[j]);
    if (d >= 9) {
      const QPointF centre = c + (right[j] - c) * f_.shape.hollow.offset;
      // The hole opens as a flat slit and rounds out later: at kHole 0.5 the width has 0.66 of its
      // full size, the height only 0.29.
      const double width = 0.54 * d * std::pow(kHole, 0.6);
      const double height = 0.4 * d * kHole * std::pow(kHole, 0.8);
      hollow = HoleOf{QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height), 0.045 * d * kHole};
    }
  }
  const double bark = smooth((f_.A - 0.2) / 0.5);
  if (bark > 0 && wTrunk >= 14) {
    QPen pen(f_.bg(std::min(1.5 * f_.p.shade.alphaF(), 1.0) * bark), std::max(0.026 * wTrunk, 0.9));
    pen.setCapStyle(Qt::RoundCap);
    canvas_.setPen(pen);
    canvas_.setBrush(Qt::NoBrush);
    // `across` is the place at the foot, from -1 at the left edge to 1 at the right; `first` and
    // `last` are rows of the trunk's edges.
    struct Line {
      double across;
      int first, last;
    };
    static constexpr std::array<Line, 5> kLines = {
        {{-0.6, 0, 13}, {-0.22, 1, 15}, {0.14, 0, 11}, {0.5, 2, 14}, {0.78, 0, 7}}};
    const double grow = hollow ? 0.06 * wTrunk + hollow->rim : 0.0;
    const QRectF avoid = hollow ? hollow->rect.adjusted(-grow, -grow, grow, grow) : QRectF();
    // Where the painter allows direct fills, a line is the union of its
    // round-capped pieces, filled at once (QPainter's stroke of these long
    // paths hands its spans to other threads, which costs more than them).
    const bool direct = DirectScope::of(canvas_) != nullptr;
    std::vector<QLineF> pieces;
    for (const Line& line : kLines) {
      // With moss on the foot the lines start at row 2, above most of the green.
      const int first = moss ? std::max(line.first, 2) : line.first;
      const int last = std::min(line.last, 16);
      QPainterPath path;
      pieces.clear();
      std::optional<QPointF> down;
      for (int i = first; i <= last; ++i) {
        // Lines lean left by half a half-width over the full height. The one at -0.6 reaches -0.85
        // in row 8, past the limit below, and so ends at row 7.
        const double F = line.across - 0.5 * i / 16;
        const QPointF centre = (right[i] + left[i]) / 2;
        const QPointF point = centre + (right[i] - centre) * F;
        if (std::abs(F) > 0.82 || (hollow && avoid.contains(point))) {
          // Forgetting the last point makes the line start afresh beyond the hole instead of
          // bridging it.
          down.reset();
          continue;
        }
        if (down) {
          path.lineTo(point);
          pieces.emplace_back(*down, point);
        } else {
          path.moveTo(point);
        }
        down = point;
      }
      if (direct) {
        fillStrokes(canvas_, pieces.data(), static_cast<int>(pieces.size()), pen.widthF(), pen.color());
      } else {
        canvas_.drawPath(path);
      }
    }
    canvas_.setPen(Qt::NoPen);
  }
  return hollow;
}

void TreeWood::drawHole(const HoleOf& h) {
  const bool darkWood = luminanceOf(f_.p.wood) < 0.3;
  const double grow = 0.6 * h.rim;
  // Grown by 0.6 rim and moved down by 0.5, the lip shows 1.1 rim below the opening and 0.1 above
  // it.
  const QRectF rim = h.rect.adjusted(-grow, -grow, grow, grow).translated(0, 0.5 * h.rim);
  canvas_.setPen(Qt::NoPen);
  canvas_.setBrush(mix(f_.p.wood, f_.opaqueBg(), darkWood ? 0.42 : 0.25));
  fillEllipse(canvas_, rim.center(), rim.width() / 2, rim.height() / 2);
  // Painted after the rim, which it covers except for that lip. Dark wood is darkened from its own
  // colour, other wood takes a darkened background.
  canvas_.setBrush(darkWood ? mix(f_.p.wood, QColor(Qt::black), 0.6) : mix(f_.opaqueBg(), QColor(Qt::black), 0.35));
  fillEllipse(canvas_, h.rect.center(), h.rect.width() / 2, h.rect.height() / 2);
}

}  // namespace vamsu::app::tree
