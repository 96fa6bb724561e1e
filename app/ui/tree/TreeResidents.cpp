// The animals and lights that live in an old tree.
#include "app/ui/tree/TreeResidents.h"

#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

namespace {

// Light and Dark name the wood the fur is seen against: furOf() takes the Light pair on light wood
// and the Dark pair on dark wood.
const QColor kGreyFurLight = QColor::fromRgba(0xFFA8A097);
const QColor kGreyFurDark = QColor::fromRgba(0xFF6E665E);
const QColor kRedFurLight = QColor::fromRgba(0xFFC08A62);
const QColor kRedFurDark = QColor::fromRgba(0xFF9A5E38);
const QColor kBreast = QColor::fromRgba(0xFFFFF6EA);
const QColor kBelly = QColor::fromRgba(0xFFFFF4E6);
const QColor kIris = QColor::fromRgba(0xFFFFE08A);
const QColor kPupil = QColor::fromRgba(0xFF141416);
// Named after the background, not the colour itself: the pale yellow is for dark backgrounds, the
// deeper orange for light ones.
const QColor kFireflyDark = QColor::fromRgba(0xFFF4EBA0);
const QColor kFireflyLight = QColor::fromRgba(0xFFE8A23A);

// Where the ellipse in `box` and the same ellipse moved down by `drop`
// overlap, as one outline of straight pieces within a tenth of a device
// pixel: the lower arc of the upper ellipse, then the upper arc of the
// lower one. Worked out directly, it costs a fraction of intersecting the
// two paths.
QPainterPath lensOf(const QRectF& box, double drop, double scale) {
  const double a = box.width() / 2;
  const double b = box.height() / 2;
  const QPointF c = box.center();
  QPainterPath lens;
  // An empty box or a drop of the full height leaves no overlap. The test also keeps the argument
  // of asin below 1.
  if (!(a > 0) || !(b > 0) || drop >= 2 * b) return lens;
  // The ellipses cross half the drop below the upper centre, where b * sin(t0) = drop / 2. For a
  // drop of 0.16 of the height, t0 is about 0.16 rad.
  const double t0 = std::asin(drop / (2 * b));
  // The corner count is cut to the arc's share of a full turn, about 0.45 for t0 = 0.16, with at
  // least four pieces per arc.
  const int steps = std::max(
      4, static_cast<int>(std::ceil(cornersFor(std::max(a, b) * scale) * (kPi - 2 * t0) / (2 * kPi))));
  QPolygonF outline;
  outline.reserve(2 * steps + 2);
  for (int k = 0; k <= steps; ++k) {
    const double t = t0 + (kPi - 2 * t0) * k / steps;
    outline << QPointF(c.x() + a * std::cos(t), c.y() + b * std::sin(t));
  }
  // This arc starts at the left crossing, where the first one ended, and returns to the right one,
  // so the outline has no gap.
  for (int k = 0; k <= steps; ++k) {
    const double t = kPi + t0 + (kPi - 2 * t0) * k / steps;
    outline << QPointF(c.x() + a * std::cos(t), c.y() + drop + b * std::sin(t));
  }
  lens.addPolygon(outline);
  lens.closeSubpath();
  return lens;
}

}  // namespace

TreeResidents::TreeResidents(const TreeFrame& frame, std::optional<HoleOf> hole, QPainterPath trunk)
    : f_(frame), canvas_(frame.canvas), hole_(std::move(hole)), trunk_(std::move(trunk)) {}

void TreeResidents::drawOwlAndSquirrel() {
  // Residents move only while the tree animates; else they keep the pose of
  // clock 0.
  const double residentClock = f_.p.moving ? f_.clock : 0.0;
  // owlShare() is 0 without a hole, so a positive amount is what allows hole_ to be dereferenced
  // here.
  if (const double amount = owlShare(); amount > 0) owl(hole_->rect, amount, residentClock);
  if (const double amount = squirrelShare(); amount > 0) {
    // Without motion the squirrel gets no clock rather than clock 0: it then sits on its limb,
    // while a clock would put it into its cycle of visits, where it is absent most of the time.
    squirrel(f_.shape.squirrelLimb, f_.p.moving ? std::optional<double>(f_.clock) : std::nullopt, amount, trunk_);
  }
}

void TreeResidents::drawNestAndFireflies() {
  const double residentClock = f_.p.moving ? f_.clock : 0.0;
  if (const double amount = nestShare(); amount > 0) {
    // A positive amount means nestShare() has checked the index of this fork.
    const int fork = f_.shape.nestFork;
    double fly = 0;
    // The flight starts 0.15 s after flyFrom and lasts 1.1 s: 0.7 s after flyFrom, fly is 0.5, the
    // top of the arc.
    if (f_.p.flyFrom && !f_.film && f_.p.moving) fly = clamp01((f_.clock - *f_.p.flyFrom - 0.15) / 1.1);
    const Bone& bone = (*f_.bones)[fork];
    // The bird looks to the side the twig points to once sway is added; a twig pointing straight
    // up counts as right.
    const double facing = std::cos(bone.dir() + f_.sway[fork]) >= 0 ? 1.0 : -1.0;
    nest(f_.px(fork, 1), amount, fly, residentClock, facing);
  }
  if (const double amount = fireflyShare(); amount > 0) {
    const Extent e = f_.shape.extentAt(f_.g, f_.A);
    fireflies(e.height, e.halfWidth, amount, residentClock);
  }
}

double TreeResidents::owlShare() const {
  if (!(f_.A > 0) || f_.L < 3.5 || f_.p.lockScreen || !hole_ || !f_.sky.night) return 0;
  // The owl fades at both ends of the night: 0.02 and 0.98 both hand 0.5 to smooth(), as the
  // distance to the nearer end is divided by 0.04.
  const double nf = *f_.sky.night;
  return f_.appear(13.0 / 18) * smooth(std::min(nf, 1 - nf) / 0.04);
}

double TreeResidents::squirrelShare() const {
  // Besides the size limits, the squirrel needs daylight and stays away while a film runs, whereas
  // the owl needs the night.
  if (!(f_.A > 0) || f_.L < 3.5 || f_.p.lockScreen || f_.film || !f_.sky.day) return 0;
  return f_.appear(4.0 / 9);
}

double TreeResidents::nestShare() const {
  const int fork = f_.shape.nestFork;
  // The fork index is tested before it is used on the array. Writing the last test as a negation
  // also turns away a NaN.
  if (!(f_.A > 0) || f_.L < 3.5 || fork < 0 || static_cast<std::size_t>(fork) >= f_.r.size() || !(f_.r[fork] > 0.6)) {
    return 0;
  }
  return f_.appear(1.0 / 6);
}

double TreeResidents::fireflyShare() const {
  if (!(f_.A > 0) || f_.L < 3.5 || f_.p.lockScreen) return 0;
  // At night the light is full. By day it comes in from 0.84 to 0.96, so 0.90 hands 0.5 to
  // smooth(); a missing day value counts as 0.
  const double light = f_.sky.night ? 1.0 : smooth((f_.sky.day.value_or(0) - 0.84) / 0.12);
  return f_.appear(1.0) * light;
}

// Leaf and accent hues that lie close together give grey fur, hues far apart give red; a distance
// of 45 degrees hands 0.5 to smooth().
QColor TreeResidents::furOf() const {
  const Hsl leaf = Hsl::of(rgbaOf(f_.p.tones[0]));
  const Hsl accent = Hsl::of(rgbaOf(f_.p.accent));
  double d = std::abs(leaf.hue - accent.hue);
  // Hues lie on a circle: 350 and 10 differ by 340 at first, which becomes 20.
  if (d > 180) d = 360 - d;
  // The hue of a nearly grey leaf says little, so it is treated as being as far from the accent as
  // possible.
  if (leaf.saturation < 0.15) d = 180;
  const bool lightWood = luminanceOf(f_.p.wood) > 0.5;
  const QColor grey = lightWood ? kGreyFurLight : kGreyFurDark;
  const QColor red = lightWood ? kRedFurLight : kRedFurDark;
  return mix(grey, red, smooth((d - 30) / 30));
}

void TreeResidents::owl(const QRectF& R, double amount, double clockValue) {
  const double H = R.height();
  const double W = R.width();
  canvas_.save();
  // The clip is the overlap of the hole with itself moved down, so the owl stays inside the hole
  // and a dark rim is left free above it.
  canvas_.setClipPath(lensOf(R, 0.16 * H, deviceScale(canvas_)), Qt::IntersectClip);
  const QColor body = withAlpha(mix(f_.p.ink, f_.p.accent, 0.35), amount);
  // The owl's centre sits below that of the hole, so the lower edge of the clip cuts the body off.
  const QPointF c = R.center() + QPointF(0, 0.2 * H);
  canvas_.setPen(Qt::NoPen);
  canvas_.setBrush(body);
  canvas_.drawEllipse(c + QPointF(0, 0.18 * H), 0.45 * H, 0.46 * W);
  for (double side : {1.0, -1.0}) {
    const QPointF tuft[3] = {QPointF(c.x() + 0.12 * W * side, c.y() - 0.18 * H),
                             QPointF(c.x() + 0.36 * W * side, c.y() - 0.42 * H),
                             QPointF(c.x() + 0.4 * W * side, c.y() - 0.1 * H)};
    canvas_.drawPolygon(tuft, 3);
  }
  // One wink in each 9.1 s, from 8.5 to 8.85 s. The half sine is 0 at both ends and 1 at 8.675 s,
  // so the eye closes and opens without a jump.
  const double wink =
      clockValue > 0 ? std::sin(kPi * clamp01((std::fmod(clockValue, 9.1) - 8.5) / 0.35)) : 0.0;
  const QColor eye = withAlpha(mix(body, QColor(Qt::white), 0.35), amount);
  for (double side : {-1.0, 1.0}) {
    const QPointF centre(c.x() + side * 0.19 * W, c.y() - 0.04 * H);
    // Only the eye on the right winks; the other keeps k = 0.
    const double k = side > 0 ? wink : 0.0;
    canvas_.setBrush(eye);
    canvas_.drawEllipse(centre, 0.2 * W, 0.2 * W);
    canvas_.setBrush(withAlpha(kIris, amount));
    canvas_.drawEllipse(centre, 0.14 * W, (1 - 0.9 * k) * 0.14 * W);
    // The iris flattens to a tenth of its height, and the shrinking pupil is left out once the eye
    // is mostly shut.
    if (k < 0.6) {
      canvas_.setBrush(withAlpha(kPupil, amount));
      canvas_.drawEllipse(centre, (1 - k) * 0.08 * W, (1 - k) * 0.08 * W);
    }
  }
  canvas_.setBrush(withAlpha(mix(f_.p.accent, f_.p.wood, 0.3), amount));
  const QPointF beak[3] = {QPointF(c.x() - 0.05 * W, c.y() + 0.06 * H), QPointF(c.x() + 0.05 * W, c.y() + 0.06 * H),
                           QPointF(c.x(), c.y() + 0.17 * H)};
  canvas_.drawPolygon(beak, 3);
  canvas_.restore();
}

void TreeResidents::squirrel(int limb, std::optional<double> clockValue, double amount, const QPainterPath& trunk) {
  // Branch 0 is the one the squirrel climbs to reach the limb, so the limb itself must be another
  // one.
  if (limb <= 0 || static_cast<std::size_t>(limb) >= f_.r.size()) return;
  if (f_.r[limb] < 0.8 || f_.r[0] < 0.8) return;
  // The squirrel's unit of length: the body coordinates below are multiples of F.
  const double F = 1.1 * f_.L;
  const Bone& limbBone = (*f_.bones)[limb];
  // The side the limb points to. The squirrel climbs the trunk on this side and faces this way
  // when it sits.
  const double B = std::cos(limbBone.dir() + f_.sway[limb]) >= 0 ? 1.0 : -1.0;
  // These values are the resting pose, kept when there is no clock: sitting on the limb, facing
  // outward, fully emerged and opaque.
  double run = 0.8, face = 1, gait = 0, wag = 0, emerge = 1, fade = 1;
  if (clockValue) {
    const double c = *clockValue;
    // Each 45 s holds one visit of 9.8 s that starts up to 15 s in. The start is computed from the
    // cycle number and the leaf length, so nothing is stored and the same clock gives the same
    // pose. With rr = 0.4, cycle 2 starts its visit at 96 s. A visit is over before 24.8 s of its
    // cycle, so it does not run into the next.
    const double cycle = std::floor(c / 45);
    double rr = std::fmod(std::sin(12.9898 * cycle + 1000 * f_.shape.leafLen) * 43758.5453, 1.0);
    // fmod keeps the sign of the sine, so negative results are moved up into the range from 0 to
    // 1.
    if (rr < 0) rr += 1;
    const double t = c - (45 * cycle + 15 * rr);
    if (t < 0 || t >= 9.8) return;
    // Four phases: coming out of the trunk, running to the limb, sitting there, and running off to
    // its tip. Neighbouring phases agree in position and facing where they meet, so a changed time
    // or end value must be changed on both sides.
    if (t < 0.5) {
      run = 0, face = 0, gait = 3 * t, emerge = smooth(t / 0.5);
    } else if (t < 3) {
      run = 0.8 * smooth((t - 0.5) / 2.5), face = smooth((t - 2.7) / 0.3), gait = 3 * t;
    } else if (t < 8.4) {
      run = 0.8, face = 1, gait = 0;
      // The wag swells during the first 0.5 s of sitting and dies away from 7.6 s, so the tail is
      // at rest when the next run begins.
      wag = std::sin(2.4 * (t - 3)) * smooth((t - 3) / 0.5) * (1 - smooth((t - 7.6) / 0.8));
    } else {
      run = 0.8 + 0.2 * smooth((t - 8.4) / 1.4), face = 1 - smooth((t - 8.4) / 0.3), gait = 3 * t;
      // The fade ends at 9.8 s, exactly when the visit does, so the squirrel does not vanish
      // abruptly.
      fade = 1 - smooth((t - 9.2) / 0.6);
    }
  }
  const double opacity = fade * amount;
  if (opacity <= 0) return;
  const Branch& limbBranch = f_.shape.branches[limb];
  const double limbAt = f_.shape.attach(limb, f_.g);
  // Gives a point on the surface of a branch: on its upper side for sideOf 0, otherwise on the
  // right or left by the sign of sideOf.
  const auto onWood = [&](int branch, double t, double sideOf) {
    const QPointF point = f_.px(branch, t);
    // The direction comes from two nearby points on the branch; at its ends the clamping leaves a
    // one-sided difference.
    const QPointF d = f_.px(branch, std::min(t + 0.02, 1.0)) - f_.px(branch, std::max(t - 0.02, 0.0));
    const double len = lengthOf(d);
    if (len <= 0) return point;
    QPointF n(-d.y() / len, d.x() / len);
    if (sideOf == 0) {
      if (n.y() > 0) n = -n;
    } else if (n.x() * sideOf < 0) {
      n = -n;
    }
    const Branch& b = f_.shape.branches[branch];
    const double width =
        (b.width + (b.tipWidth - b.width) * t) * std::pow(f_.r[branch], 1.3) * f_.s * stout(b.depth, t, f_.A);
    // Half the drawn width leads from the centre line to the edge; the small deduction sets the
    // feet slightly into the wood.
    return point + n * (width / 2 - 0.12 * f_.L);
  };
  (void)limbBranch;
  // Maps 0..1 to the whole route. Up to 0.55 it climbs the trunk from 0.16 to 0.06 short of the
  // limb's joint, then it follows the limb from 0.1 to 0.5 at x = 0.8, the seat, and on to the tip
  // at 1. For x = 0.675 the place on the limb is 0.3.
  const auto way = [&](double x) {
    const double runAt = clamp01(x);
    if (runAt < 0.55) return onWood(0, (limbAt - 0.22) * runAt / 0.55 + 0.16, B);
    const double t = runAt < 0.8 ? 0.1 + 0.4 * (runAt - 0.55) / 0.25 : 0.5 + 0.5 * (runAt - 0.8) / 0.2;
    return onWood(limb, t, 0);
  };
  QPointF P = way(run);
  QPointF u = way(run + 0.01) - way(run - 0.01);
  double len = lengthOf(u);
  if (len <= 0) return;
  u /= len;
  // Turns the body from the direction of travel to the horizontal as face goes to 1, so the seated
  // squirrel is upright however steep the limb is.
  u = u + (QPointF(B, 0) - u) * face;
  len = lengthOf(u);
  // A direction opposite to the facing can cancel out halfway through the turn; nothing is drawn
  // then, as there is no direction to divide out.
  if (len <= 0) return;
  u /= len;
  QPointF n(-u.y(), u.x());
  // The normal must point away from the wood: outward on side B while climbing, otherwise upward,
  // which is negative y on the canvas.
  if (run < 0.55 && face < 0.5) {
    if (n.x() * B < 0) n = -n;
  } else if (n.y() > 0) {
    n = -n;
  }
  // A squirrel that is still emerging is pulled back into the trunk by up to 0.9 of its unit; at
  // emerge = 1 the shift is gone.
  if (emerge < 1) P -= n * (0.9 * F * (1 - emerge));
  // Body coordinates: x runs forward along u, y away from the wood along n. The shapes are placed
  // through this instead of a painter transform.
  const auto local = [&](double x, double y) { return P + u * (x * F) + n * (y * F); };
  const auto oval = [&](double cx, double cy, double rx, double ry, double rot = 0) {
    QPolygonF poly;
    for (int i = 0; i <= 18; ++i) {
      const double th = 2 * kPi * i / 18;
      poly << local(cx + rx * std::cos(th) * std::cos(rot) - ry * std::sin(th) * std::sin(rot),
                    cy + rx * std::cos(th) * std::sin(rot) + ry * std::sin(th) * std::cos(rot));
    }
    return poly;
  };
  // The first value belongs to the running pose, the second to the sitting one.
  const auto blend = [face](double a, double b) { return a + (b - a) * face; };

  canvas_.save();
  // The box is wide enough for the body and tail, and its lower edge is the ground, so nothing
  // shows below the foot of the tree.
  canvas_.setClipRect(QRectF(QPointF(P.x() - 6 * F, P.y() - 6 * F), QPointF(P.x() + 6 * F, f_.origin.y())),
                      Qt::IntersectClip);
  if (emerge < 1) {
    QPainterPath around;
    const double grow = 4 * F;
    around.addRect(trunk.boundingRect().adjusted(-grow, -grow, grow, grow));
    // Cutting the trunk out of a larger rectangle hides whatever lies over it, so the squirrel
    // seems to come from behind the trunk. This path operation is needed only during the first
    // half second of a visit.
    canvas_.setClipPath(around.subtracted(trunk), Qt::IntersectClip);
  }
  const QColor fur = furOf();
  const QColor furDrawn = faded(fur, opacity);
  canvas_.setPen(Qt::NoPen);

  // Tail.
  static constexpr std::array<std::array<double, 4>, 6> kTail = {{{-0.34, 0.28, -0.16, 0.16},
                                                                  {-0.62, 0.40, -0.42, 0.24},
                                                                  {-0.90, 0.50, -0.56, 0.52},
                                                                  {-1.16, 0.56, -0.50, 0.86},
                                                                  {-1.38, 0.68, -0.30, 1.06},
                                                                  {-1.50, 0.86, -0.10, 1.02}}};
  static constexpr std::array<double, 6> kTailWidth = {0.05, 0.13, 0.2, 0.23 * 1.06, 0.2, 0.1};
  std::array<Point, 6> knots;
  // Each row holds x and y for running, then x and y for sitting. With face at 0.5 the first knot
  // is (-0.25, 0.22).
  for (std::size_t i = 0; i < 6; ++i) knots[i] = {blend(kTail[i][0], kTail[i][2]), blend(kTail[i][1], kTail[i][3])};
  const double wagTurn = 0.12 * wag;
  // The wag turns the knots about the first one, by at most 0.12 rad, so the root of the tail
  // stays on the body.
  for (std::size_t i = 1; i < 6; ++i) {
    const Point d = knots[i] - knots[0];
    knots[i] = knots[0] + Point{d.x * std::cos(wagTurn) - d.y * std::sin(wagTurn),
                                d.x * std::sin(wagTurn) + d.y * std::cos(wagTurn)};
  }
  std::array<Point, 6> sideA, sideB;
  for (std::size_t i = 0; i < 6; ++i) {
    // The tangent at a knot runs between its neighbours; the two end knots stand in for the
    // neighbour they lack.
    const Point prev = knots[i == 0 ? 0 : i - 1];
    const Point next = knots[i == 5 ? 5 : i + 1];
    Point t = next - prev;
    const double tl = std::sqrt(t.x * t.x + t.y * t.y);
    if (tl > 0) t = t * (1 / tl);
    const Point normal{-t.y, t.x};
    sideA[i] = knots[i] - normal * kTailWidth[i];
    sideB[i] = knots[i] + normal * (0.8 * kTailWidth[i]);
  }
  QPainterPath tail;
  const auto toLocal = [&](Point q) { return local(q.x, q.y); };
  tail.moveTo(toLocal(sideB[0]));
  // The side points act as control points and the curve passes through the midpoints between them,
  // which keeps the outline free of corners. It runs out along side B, round the tip and back
  // along side A.
  for (std::size_t i = 1; i + 1 < 6; ++i) {
    const Point mid = (sideB[i] + sideB[i + 1]) * 0.5;
    tail.quadTo(toLocal(sideB[i]), toLocal(mid));
  }
  tail.lineTo(toLocal(sideB[5]));
  // The control point lies beyond the last knot by 0.6 of the last piece, which rounds the tip.
  const Point tipControl = (sideA[5] + sideB[5]) * 0.5 + (knots[5] - knots[4]) * 0.6;
  tail.quadTo(toLocal(tipControl), toLocal(sideA[5]));
  // The index is unsigned, so the loop must stop at 1; the root is joined by the line after it.
  for (std::size_t i = 4; i >= 1; --i) {
    const Point mid = (sideA[i] + sideA[i - 1]) * 0.5;
    tail.quadTo(toLocal(sideA[i]), toLocal(mid));
  }
  tail.lineTo(toLocal(sideA[0]));
  tail.closeSubpath();
  canvas_.setBrush(faded(mix(fur, f_.p.wood, 0.12), opacity));
  canvas_.drawPath(tail);

  // The body follows the tail so that it covers the root.
  canvas_.setBrush(furDrawn);
  canvas_.drawPolygon(oval(blend(0, 0.02), blend(0.26, 0.40), blend(0.36, 0.30), blend(0.17, 0.19), blend(0.06, 1.35)));
  canvas_.drawPolygon(oval(blend(-0.20, -0.08), blend(0.24, 0.20), 0.19, blend(0.17, 0.18)));
  const double hx = blend(0.42, 0.16);
  const double hy = blend(0.36, 0.76);
  canvas_.drawPolygon(oval(hx, hy, 0.16, 0.135, blend(0.15, -0.10)));
  canvas_.drawPolygon(oval(hx + 0.13, hy - 0.035, 0.08, 0.065));
  const QPointF ear[3] = {local(hx - 0.09, hy + 0.08), local(hx - 0.1, hy + 0.27), local(hx, hy + 0.11)};
  canvas_.drawPolygon(ear, 3);
  // The pale belly comes in with the turn to the seated pose and is absent while running.
  if (face > 0) {
    canvas_.setBrush(faded(mix(fur, kBelly, 0.4), opacity * face));
    canvas_.drawPolygon(oval(0.13, 0.42, 0.08, 0.17, 0.25));
  }
  QPen leg(furDrawn, std::max(0.085 * F, 0.8));
  leg.setCapStyle(Qt::RoundCap);
  canvas_.setPen(leg);
  // With gait = 3t the legs swing three times a second. The swing is part of the running values,
  // so it fades out as face nears 1.
  const double qg = std::sin(2 * kPi * gait);
  canvas_.drawLine(local(blend(0.26, 0.16), blend(0.16, 0.50)), local(blend(0.32 + 0.12 * qg, 0.26), blend(0, 0.48)));
  canvas_.drawLine(local(blend(-0.24, -0.02), blend(0.14, 0.08)), local(blend(-0.12 - 0.14 * qg, 0.14), 0));
  canvas_.setPen(Qt::NoPen);
  canvas_.setBrush(f_.bg(opacity));
  const double eye = std::max(0.035 * F, 0.5);
  fillEllipse(canvas_, local(hx + 0.07, hy + 0.03), eye, eye);
  canvas_.restore();
}

void TreeResidents::nest(QPointF tipPoint, double amount, double fly, double clockValue, double facing) {
  // The nest's unit grows with the amount, from 0.36 to 0.6 of f_.L.
  const double a = 0.6 * f_.L * (0.6 + 0.4 * amount);
  // The same unit with the sign of the facing: x offsets that use it mirror the bird.
  const double mm = facing * a;
  const QColor nestColour = mix(mix(f_.p.soft, f_.p.accent, 0.22), f_.p.wood, 0.12);
  const QColor twig = mix(nestColour, f_.opaqueBg(), 0.35);
  const QColor bird = mix(furOf(), f_.p.ink, 0.35);
  const QColor breast = mix(bird, kBreast, 0.45);
  const QColor tailColour = mix(bird, f_.p.wood, 0.12);
  const QColor wing = mix(bird, f_.opaqueBg(), 0.25);
  const QColor beak = mix(f_.p.accent, f_.p.wood, 0.35);
  const auto at = [amount](const QColor& c) { return faded(c, amount); };
  // The bird rises 3.2 units at fly = 0.5 and drifts forward, then back. Both offsets are 0 at 0
  // and 1, so it leaves and lands at the same place.
  const QPointF P = tipPoint + QPointF(0.9 * mm * std::sin(2 * kPi * fly) * std::sin(kPi * fly),
                                       -0.36 * a - 3.2 * a * std::sin(kPi * fly));
  // One movement of the head in each 7.3 s, from 6.5 to 7.1 s and strongest at 6.8 s.
  const double turnHead =
      clockValue > 0 ? std::sin(kPi * clamp01((std::fmod(clockValue, 7.3) - 6.5) / 0.6)) : 0.0;
  canvas_.setPen(Qt::NoPen);
  canvas_.setBrush(at(tailColour));
  const QPointF tail[4] = {P + QPointF(-0.35 * mm, -0.12 * a), P + QPointF(-1.2 * mm, -0.62 * a),
                           P + QPointF(-1.08 * mm, -0.38 * a), P + QPointF(-0.3 * mm, 0.12 * a)};
  canvas_.drawPolygon(tail, 4);
  canvas_.save();
  canvas_.translate(P);
  // The tilt is given in radians and follows the facing, while QPainter expects degrees. It
  // applies to the body, breast and wing; the head is placed after the restore.
  canvas_.rotate(-0.22 * facing * kDegrees);
  canvas_.setBrush(at(bird));
  fillEllipse(canvas_, QPointF(0, 0), 0.43 * a, 0.65 * a);
  canvas_.setBrush(at(breast));
  fillEllipse(canvas_, QPointF(0.28 * mm, 0.1 * a), 0.28 * a, 0.31 * a);
  canvas_.setBrush(at(wing));
  fillEllipse(canvas_, QPointF(-0.12 * a * facing, -0.06 * a), 0.2 * a, 0.35 * a);
  canvas_.restore();
  const QPointF h = P + QPointF((0.5 + 0.1 * turnHead) * mm, -(0.5 - 0.16 * turnHead) * a);
  canvas_.setBrush(at(bird));
  fillEllipse(canvas_, h, 0.28 * a, 0.28 * a);
  canvas_.setBrush(at(breast));
  fillEllipse(canvas_, h + QPointF(0.1 * mm, 0.1 * a), 0.15 * a, 0.15 * a);
  canvas_.setBrush(at(beak));
  const QPointF beakPoints[3] = {h + QPointF(0.24 * mm, -0.07 * a), h + QPointF(0.46 * mm, 0),
                                 h + QPointF(0.24 * mm, 0.07 * a)};
  canvas_.drawPolygon(beakPoints, 3);
  canvas_.setBrush(f_.bg(amount));
  const double eye = std::max(0.06 * a, 0.5);
  fillEllipse(canvas_, h + QPointF(0.1 * mm, -0.05 * a), eye, eye);
  // The spread wings are drawn in mid-flight only. The factor side gives the tips opposite beats,
  // one up while the other is down.
  if (fly > 0 && fly < 1) {
    canvas_.setBrush(at(mix(bird, f_.opaqueBg(), 0.15)));
    for (double side : {1.0, -1.0}) {
      const QPointF flap[3] = {P + QPointF(-0.25 * a, -0.1 * a),
                               P + QPointF(-0.1 * mm + 0.2 * a * side, -(0.9 * std::sin(9 * kPi * fly) * side + 0.4) * a),
                               P + QPointF(0.3 * a, -0.05 * a)};
      canvas_.drawPolygon(flap, 3);
    }
  }
  // The cup is drawn after the bird, so it hides the lower body. It hangs on the twig's tip, not
  // on P, and so stays put during a flight.
  const QPointF qn = tipPoint;
  QPainterPath cup;
  cup.moveTo(qn + QPointF(-1.05 * a, -0.22 * a));
  cup.cubicTo(qn + QPointF(-a, 0.55 * a), qn + QPointF(a, 0.55 * a), qn + QPointF(1.05 * a, -0.22 * a));
  cup.quadTo(qn + QPointF(0, -0.06 * a), qn + QPointF(-1.05 * a, -0.22 * a));
  cup.closeSubpath();
  canvas_.setBrush(at(nestColour));
  canvas_.drawPath(cup);
  QPen twigPen(at(twig), std::max(0.08 * a, 0.6));
  twigPen.setCapStyle(Qt::RoundCap);
  canvas_.setPen(twigPen);
  static constexpr std::array<std::array<double, 4>, 4> kTwigs = {
      {{-1.2, -0.3, -0.25, 0.05}, {-0.45, 0.02, 0.55, -0.12}, {0.3, 0.1, 1.15, -0.32}, {-0.7, 0.28, 0.5, 0.32}}};
  for (const auto& t : kTwigs) canvas_.drawLine(qn + QPointF(t[0], t[1]) * a, qn + QPointF(t[2], t[3]) * a);
  canvas_.setPen(Qt::NoPen);
}

void TreeResidents::fireflies(double height, double halfWidth, double amount, double c) {
  const bool dark = luminanceOf(f_.opaqueBg()) < 0.3;
  const QColor colour = dark ? kFireflyDark : kFireflyLight;
  // The core stays at least one unit in radius, so the lights of a small tree remain visible.
  const double f = std::max(0.006 * f_.s, 1.0);
  const double glowRadius = (dark ? 3 : 4) * f;
  const double sigma = (dark ? 2.4 : 3.2) * f;
  const double glowAlpha = (dark ? 0.22 : 0.4) * amount;
  canvas_.setPen(Qt::NoPen);
  // The blurred glow: a disc of radius R convolved with a Gaussian of sigma,
  // drawn as a radial gradient out to R + 3 sigma. The fall-off is the
  // Gaussian's outside the disc and full inside it.
  const double outer = glowRadius + 3 * sigma;
  QGradientStops stops;
  static constexpr int kStops = 8;
  for (int k = 0; k <= kStops; ++k) {
    const double distance = outer * k / kStops;
    // The fall-off starts one sigma inside the disc's edge: at the edge itself the share is
    // exp(-0.5), about 0.61. The last stop is set to 0 so the glow ends without a rim.
    const double beyond = std::max(distance - glowRadius + sigma, 0.0);
    const double share = distance <= glowRadius - sigma ? 1.0 : std::exp(-(beyond * beyond) / (2 * sigma * sigma));
    stops.append({static_cast<double>(k) / kStops, withAlpha(colour, glowAlpha * share * (k == kStops ? 0 : 1))});
  }
  // Each firefly pulses its glow through the opacity. A gradient's colour
  // table is built anew for every opacity, which costs more than the rest of
  // the firefly: on a raster device the gradient is painted once per size
  // and palette into a sprite that every firefly draws at its own place.
  const QImage* sprite = glowSprite(stops, outer);
  const double opacity = canvas_.opacity();
  for (int i = 0; i < 6; ++i) {
    // The rates and phases depend on i, so the six lights do not move in step. The sideways swing
    // stays within 85 % of the half width.
    const double x = f_.origin.x() + halfWidth * 0.85 * std::sin((0.017 * i + 0.11) * c + 2.1 * i) *
                                      (0.45 * std::cos(0.07 * c + i) + 0.55) * f_.s;
    // The waves keep each light between 0.27 and 0.93 of the tree's height.
    const double h = std::min(0.97 * height,
                              (0.25 * std::sin((0.013 * i + 0.09) * c + 1.3 * i) + 0.6 + 0.08 * std::sin(4.7 * i)) * height);
    const double y = f_.origin.y() - h * f_.s;
    const double pulse = 0.45 * std::sin((0.27 * i + 1.1) * c + 1.9 * i) + 0.55;
    // The pulse, between 0.1 and 1, multiplies the opacity the painter already had; that opacity
    // is put back before the core, which dims far less.
    canvas_.setOpacity(opacity * pulse);
    if (sprite) {
      // The image's width is in device pixels, so it is divided by the ratio to get the painter's
      // units.
      const double half = sprite->width() / sprite->devicePixelRatio() / 2;
      canvas_.drawImage(QRectF(x - half, y - half, 2 * half, 2 * half), *sprite);
    } else {
      QRadialGradient glow(QPointF(x, y), outer);
      glow.setStops(stops);
      canvas_.setBrush(glow);
      canvas_.drawEllipse(QPointF(x, y), outer, outer);
    }
    canvas_.setOpacity(opacity);
    canvas_.setBrush(withAlpha(colour, (0.5 * pulse + 0.5) * amount));
    canvas_.drawEllipse(QPointF(x, y), f, f);
  }
}

// Returns null when a sprite does not fit the device, and the caller then paints the gradient
// itself. The pointer leads into the cache, so it is good only until the next call on this thread,
// which may move or drop entries.
const QImage* TreeResidents::glowSprite(const QGradientStops& stops, double outer) {
  if (!canvas_.paintEngine() || canvas_.paintEngine()->type() != QPaintEngine::Raster) return nullptr;
  const QTransform device = canvas_.deviceTransform();
  // A single pixel ratio can describe an equal, positive scale, but no rotation, shear, mirroring
  // or uneven scale.
  if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0) return nullptr;
  // Drawn at fractional places with bilinear filtering: a smooth glow keeps
  // its values there.
  canvas_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The painter's whole scale is used, zoom included, so one sprite pixel covers one device pixel.
  const double dpr = device.m11();
  struct Sprite {
    QGradientStops stops;
    double outer = 0, dpr = 0;
    QImage image;
  };
  // The key is all the sprite reads: the stops (colour, glow and fall-off),
  // its radius and the device pixel ratio.
  thread_local std::vector<Sprite> cache;
  for (std::size_t k = 0; k < cache.size(); ++k) {
    if (cache[k].outer == outer && cache[k].dpr == dpr && cache[k].stops == stops) {
      // A hit moves to the front and the others keep their order: taking C from A B C D gives C A
      // B D. The last entry is thus the one unused for longest.
      std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(k),
                  cache.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return &cache.front().image;
    }
  }
  // One pixel of clear border all round, so the filtering fades to nothing.
  const int side = static_cast<int>(std::ceil(2 * outer * dpr)) + 2;
  Sprite sprite{stops, outer, dpr, QImage(side, side, QImage::Format_ARGB32_Premultiplied)};
  sprite.image.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels, and the corners outside the disc are not painted.
  sprite.image.fill(Qt::transparent);
  {
    // The inner block ends this painter before the image is moved into the cache.
    QPainter layer(&sprite.image);
    layer.setRenderHint(QPainter::Antialiasing, true);
    layer.setPen(Qt::NoPen);
    // The image carries the pixel ratio, so the painter works in logical units and the centre is
    // divided by it.
    const QPointF centre(side / dpr / 2, side / dpr / 2);
    QRadialGradient glow(centre, outer);
    glow.setStops(stops);
    layer.setBrush(glow);
    layer.drawEllipse(centre, outer, outer);
  }
  cache.insert(cache.begin(), std::move(sprite));
  // At most eight sprites are kept; the least recently used one goes, and the new one at the front
  // stays.
  if (cache.size() > 8) cache.pop_back();
  return &cache.front().image;
}

}  // namespace vamsu::app::tree
