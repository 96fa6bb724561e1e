/*
 * Turns one scene into the numbers and pixel geometry that the drawing steps share. setUp() must
 * run first: it paints the mound or soil, picks the moment of the film when progress is below 1,
 * and then derives scale, wind and the values per branch. Points go through at(), which scales,
 * bends and sways them in tree units, and toPx(), which flips them onto the canvas. Widths need a
 * second pass over the branches, because a child is fitted to the width of its parent.
 */
#include "app/ui/tree/TreeFrame.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/FirstMinuteFilm.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/tree/TreeColors.h"

namespace vamsu::app::tree {

// The scene is copied, but the parameters, the canvas and the shape are held by reference: they
// must outlive the frame, and params.shape must not be null.
TreeFrame::TreeFrame(const TreePainter::Params& params, QPainter& c, QPointF o, const TreeScene& scene)
    : p(params), canvas(c), origin(o), sc(scene), shape(*params.shape) {}

QColor TreeFrame::soilColor() const {
  return qcolorOf(soilColorOf(rgbaOf(p.ink), rgbaOf(p.accent), rgbaOf(p.line)));
}

QColor TreeFrame::bg(double a) const { return withAlpha(p.shade, a); }

QColor TreeFrame::opaqueBg() const { return withAlpha(p.shade, 1); }

void TreeFrame::mound(double a, double b) {
  const double width = 0.9 * m * a;
  const double height = 2 * m;
  QColor colour = p.soft;
  if (b < 1) colour = withAlpha(colour, colour.alphaF() * b);
  QPen pen(colour, std::max(0.01 * sc.side, 1.2));
  pen.setCapStyle(Qt::RoundCap);
  canvas.setPen(pen);
  canvas.setBrush(Qt::NoBrush);
  QPainterPath arc;
  // The box is centred on the origin and only its upper half is drawn, from the left end over the
  // top to the right, so the mound stands half the box's height above the ground.
  const QRectF box(origin.x() - width / 2, origin.y() - height / 2, width, height);
  arc.arcMoveTo(box, 180);
  arc.arcTo(box, 180, -180);
  canvas.drawPath(arc);
}

double TreeFrame::appear(double threshold) const {
  const Look& look = sc.look;
  if (look.age < threshold) return 0;
  if (!film && !sc.from) return 1;
  if (film) {
    // A feature fades in over 0.05 of age, or over less when the final age lies closer to its
    // threshold, so that it is complete when the film ends. With threshold 0.3 and final age 0.32
    // it is halfway at 0.31. With no room at all it switches on at the final age.
    const double c = std::min(look.age - threshold, 0.05);
    if (c <= 1e-6) return film->age() >= look.age ? 1.0 : 0.0;
    return smooth((film->age() - threshold) / c);
  }
  // The lower bound avoids a division by zero when the target age sits on the threshold or below
  // it.
  const double d = std::clamp(sc.target.age - threshold, 1e-6, 0.05);
  return smooth((look.age - threshold) / d);
}

Point TreeFrame::at(int i, double t) const {
  const Bone& bone = (*bones)[i];
  Point q = (bone.pointAt(t) - bone.from) * r[i];
  if (i == 0 && hookH > 0 && hookAngle != 0) {
    const double along = t * hookT;
    // The last hookH of the trunk is rolled onto an arc: d is the distance past the start of the
    // bend, and the straight piece of that length is replaced by the arc. At the tip d equals
    // hookH and c equals hookAngle. The test for a nonzero angle above keeps the radius finite.
    const double d = along - (hookT - hookH);
    if (d > 0) {
      const double radius = hookH / hookAngle;
      const double c = hookAngle * d / hookH;
      q = q + Point{hookDir * radius * (1 - std::cos(c)), radius * std::sin(c) - d};
    }
  }
  const double ca = swayCos[i];
  const double sa = swaySin[i];
  return Point{q.x * ca - q.y * sa, q.x * sa + q.y * ca} + base[i];
}

QPointF TreeFrame::px(int i, double t) const { return toPx(at(i, t)); }

double TreeFrame::woodWidth(int i, double t) const {
  const Branch& b = shape.branches[i];
  const double share = i == 0 ? std::min(r[0], clamp01(g)) : r[i];
  // The power makes thickness lag behind length: a branch at half its length has about 0.41 of its
  // width.
  double width = (b.width + (b.tipWidth - b.width) * t) * std::pow(share, 1.3) * s;
  if (A > 0) width *= stout(b.depth, t, A);
  return width;
}

double TreeFrame::widthAt(int i, double t) const {
  // The floor tapers to nothing at the tip, so it only thickens the start of a branch.
  return std::max(woodWidth(i, t) * q[i], floor[i] * (1 - t));
}

bool TreeFrame::setUp() {
  const Look& look = sc.look;
  const double side = sc.side;
  m = 0.07 * side;
  if (look.empty > 0) {
    const double a = sc.progress >= 1 ? 1.0 : smooth(sc.progress);
    mound(a, a * look.empty);
    // Past this return the scale and the branch lists stay unset, so the caller must not draw
    // further.
    if (look.empty >= 1) return false;
  }
  if (sc.progress < 1) {
    plan = shape.lifeAt(look.shown, look.age);
    film.emplace(plan->at(sc.progress));
  }
  if (sc.firstStage) k = 1 + 0.7 * (1 - smooth((*sc.firstStage - 12) / 22));
  if (sc.soil && film && sc.firstStage) {
    const double fs = *sc.firstStage;
    const double sink = 1 - smooth((fs - 3) / 6);
    const double value = sink * sc.rise;
    if (value > 0) {
      const double width = 1.1 * m * k * value;
      const double height = 2.4 * m * k;
      QPainterPath earth;
      const QRectF box(origin.x() - width / 2, origin.y() - height / 2, width, height);
      earth.arcMoveTo(box, 180);
      earth.arcTo(box, 180, -180);
      earth.closeSubpath();
      canvas.setPen(Qt::NoPen);
      canvas.setBrush(soilColor());
      canvas.drawPath(earth);
    }
    seedLift = 0.55 * m * k * sink * sc.rise + 0.1 * side * firstMinuteFall(fs);
    seedSeen = smooth(fs / 0.4) * 0.65 + 0.35;
  } else if (sc.soil && film) {
    const double u = 1 - film->soil();
    // The opacity falls more slowly than the width: at a quarter of the width the mound still has
    // half its opacity, before the rise is applied.
    if (u > 0) mound(u * sc.rise, std::sqrt(u) * sc.rise);
  }
  g = film ? film->g() : look.shown;
  A = film ? film->age() : look.age;
  z = film ? film->zoom(shape, p.fit) : zoom(shape, g, p.fit, A);
  s = 0.9 * side * k * z;
  L = shape.leafLen * s;
  // Zoom already sits in s, so this lets leaves grow with the root of the zoom only: at zoom 4
  // they are half as long as plain scaling would make them.
  if (p.fit < 1) L /= std::sqrt(std::max(z, 1.0));
  v = smooth((g - 0.28) / 0.06);
  clock = p.clock;
  w = 2.0 / 3.0 * clock;
  G = 0.6 * std::sin(0.55 * w) + 0.4 * std::sin(0.23 * w + 1.7);

  if (p.lockScreen) {
    sky = {0.5, std::nullopt};
  } else {
    sky = skyAt(p.sky);
  }

  bones = shape.bonesAt(A);
  const std::size_t n = shape.branches.size();
  r.assign(n, 0);
  sway.assign(n, 0);
  swayCos.assign(n, 1);
  swaySin.assign(n, 0);
  base.assign(n, Point{});
  q.assign(n, 1);
  floor.assign(n, 0);
  static constexpr std::array<double, 4> kSway = {0.006, 0.02, 0.034, 0.055};
  const std::optional<double> endG = film ? std::optional<double>(plan->g) : std::nullopt;
  for (std::size_t i = 0; i < n; ++i) r[i] = shape.grown(static_cast<int>(i), g, endG);
  if (film && plan->young > 0) {
    const Branch& trunk = shape.branches[0];
    hookAngle = film->hook() * 2.45;
    hookDir = trunk.phase >= kPi ? -1 : 1;
    const double bone = (*bones)[0].chord();
    hookT = r[0] * bone;
    hookH = std::min(hookT, 0.42 * bone * shape.grown(0, std::min(plan->g, 0.11)));
  }
  // Sway adds up from the trunk outwards, and at() reads the parent's length, turn and base. A
  // parent must therefore come before its children in the list.
  for (std::size_t i = 0; i < n; ++i) {
    const Branch& b = shape.branches[i];
    const double parentSway = b.parent >= 0 ? sway[b.parent] : 0.0;
    const double D = kSway[std::clamp(b.depth, 0, 3)];
    sway[i] = parentSway + D * 0.55 * (0.55 * std::sin(1.3 * w + b.phase) + G + 0.25 * std::sin(1.7 * b.phase + 2.1 * w));
    swayCos[i] = std::cos(sway[i]);
    swaySin[i] = std::sin(sway[i]);
    base[i] = b.parent >= 0 ? at(b.parent, shape.attach(static_cast<int>(i), g)) : Point{};
  }
  for (std::size_t i = 1; i < n; ++i) {
    const Branch& b = shape.branches[i];
    if (b.parent < 0) continue;
    const double own = woodWidth(static_cast<int>(i), 0);
    const double parent = widthAt(b.parent, shape.attach(static_cast<int>(i), g));
    // A child may start at no more than 0.9 of the parent's width at the joint: 10 wide on a
    // parent of 8 gives a factor of 0.72. The parent's own factor and floor are already in that
    // width, which is why this is a later pass in the same order.
    if (own > 0.9 * parent && own > 0) q[i] = 0.9 * parent / own;
    // A branch that continues from the very end of its parent gets a minimum width there, so the
    // wood does not step down sharply at the joint.
    if (b.at >= 1 && r[i] > 0) floor[i] = 0.86 * widthAt(b.parent, 1);
  }
  return true;
}

}  // namespace vamsu::app::tree
