#include "app/ui/tree/TreePainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/scene/FirstMinuteFilm.h"
#include "app/data/tree/scene/Tones.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

namespace {

double lengthOf(QPointF d) { return std::sqrt(d.x() * d.x() + d.y() * d.y()); }

}  // namespace

// --- The painter -------------------------------------------------------------

QColor TreePainter::soilColor() const {
  return qcolorOf(soilColorOf(rgbaOf(p_.ink), rgbaOf(p_.accent), rgbaOf(p_.line)));
}

QColor TreePainter::bg(double a) const { return withAlpha(p_.shade, a); }

bool TreePainter::shouldRepaint(const TreePainter& o) const {
  const Params& a = p_;
  const Params& b = o.p_;
  const auto sameState = [](const TreeState& x, const TreeState& y) {
    return x.growth == y.growth && x.weekMet == y.weekMet && x.weeksMet == y.weeksMet && x.fresh == y.fresh &&
           x.age == y.age;
  };
  return a.shape != b.shape || !sameState(a.state, b.state) || a.grow != b.grow || a.ground != b.ground ||
         a.fit != b.fit || a.wood != b.wood || a.tones[0] != b.tones[0] || a.line != b.line || a.fruit != b.fruit ||
         a.mix != b.mix || a.from != b.from || a.tickFrom != b.tickFrom || a.tickAt != b.tickAt ||
         a.moving != b.moving || a.flyFrom != b.flyFrom || a.skyTick != b.skyTick || a.sprouting != b.sprouting ||
         a.sproutStage != b.sproutStage || a.first != b.first || a.firstBase != b.firstBase ||
         a.firstAt != b.firstAt || a.firstMoves != b.firstMoves || a.firstStill != b.firstStill;
}

void TreePainter::paint(QPainter& canvas, const QSizeF& size) const {
  if (!p_.shape) return;
  const double side = std::min(size.width(), size.height());
  const QPointF origin(size.width() / 2, size.height() - 0.06 * side);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, true);
  const DirectScope direct(canvas);
  if (p_.ground) {
    QPen pen(p_.line, std::max(0.008 * side, 1.0));
    pen.setCapStyle(Qt::RoundCap);
    canvas.setPen(pen);
    canvas.drawLine(origin - QPointF(0.3 * side, 0), origin + QPointF(0.3 * side, 0));
  }
  TreeFrame frame(p_, canvas, origin, sceneOf(side));
  frame.draw();
  canvas.restore();
}

TreeScene TreePainter::sceneOf(double side) const {
  const Look current = Look::of(p_.state);
  TreeScene scene;
  scene.side = side;
  scene.state = p_.state;
  if (p_.sprouting && p_.mix) {
    const double mixValue = *p_.mix;
    scene.look = scene.target = current;
    scene.soil = true;
    if (p_.sproutStage && p_.grow >= 1) {
      const double stage = *p_.sproutStage + (60 - *p_.sproutStage) * mixValue;
      scene.progress = firstReveal(*p_.shape, p_.state, stage);
      scene.firstStage = stage;
    } else {
      scene.progress = p_.grow < 1 ? p_.grow : mixValue;
    }
  } else if (p_.first) {
    scene.state = p_.first->after;
    const Look look = Look::of(scene.state);
    scene.look = scene.target = look;
    const double elapsed = firstSecondsOf(p_.first, p_.firstMoves, p_.firstBase, p_.firstAt, p_.clock);
    const double stage = firstMinuteStage(p_.firstStill, elapsed);
    scene.progress = firstReveal(*p_.shape, scene.state, stage);
    scene.soil = true;
    scene.rise = smooth(p_.grow);
    scene.firstStage = stage;
  } else {
    const bool blending = p_.from && p_.mix && *p_.mix < 1;
    Look drawn = current;
    if (blending) {
      scene.ease = easeInOutSine(*p_.mix);
      drawn = Look::lerp(*p_.from, current, scene.ease);
      scene.from = p_.from;
    } else if (p_.tickFrom) {
      const double t = clamp01((p_.clock - p_.tickAt) / 1.05);
      if (t < 1) drawn = drawn.withFresh(*p_.tickFrom + (current.fresh - *p_.tickFrom) * t);
    }
    scene.look = drawn;
    scene.target = current;
    scene.progress = p_.grow;
  }
  return scene;
}

// --- The frame ---------------------------------------------------------------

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
    const double c = std::min(look.age - threshold, 0.05);
    if (c <= 1e-6) return film->age() >= look.age ? 1.0 : 0.0;
    return smooth((film->age() - threshold) / c);
  }
  const double d = std::clamp(sc.target.age - threshold, 1e-6, 0.05);
  return smooth((look.age - threshold) / d);
}

Point TreeFrame::at(int i, double t) const {
  const Bone& bone = (*bones)[i];
  Point q = (bone.pointAt(t) - bone.from) * r[i];
  if (i == 0 && hookH > 0 && hookAngle != 0) {
    const double along = t * hookT;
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
  double width = (b.width + (b.tipWidth - b.width) * t) * std::pow(share, 1.3) * s;
  if (A > 0) width *= stout(b.depth, t, A);
  return width;
}

double TreeFrame::widthAt(int i, double t) const {
  return std::max(woodWidth(i, t) * q[i], floor[i] * (1 - t));
}

void TreeFrame::draw() {
  if (setUp()) paintScene();
}

double TreeFrame::owlShare() const {
  if (!(A > 0) || L < 3.5 || p.lockScreen || !holeRect || !sky.night) return 0;
  const double nf = *sky.night;
  return appear(13.0 / 18) * smooth(std::min(nf, 1 - nf) / 0.04);
}

double TreeFrame::squirrelShare() const {
  if (!(A > 0) || L < 3.5 || p.lockScreen || film || !sky.day) return 0;
  return appear(4.0 / 9);
}

double TreeFrame::nestShare() const {
  const int fork = shape.nestFork;
  if (!(A > 0) || L < 3.5 || fork < 0 || static_cast<std::size_t>(fork) >= r.size() || !(r[fork] > 0.6)) return 0;
  return appear(1.0 / 6);
}

double TreeFrame::fireflyShare() const {
  if (!(A > 0) || L < 3.5 || p.lockScreen) return 0;
  const double light = sky.night ? 1.0 : smooth((sky.day.value_or(0) - 0.84) / 0.12);
  return appear(1.0) * light;
}

bool TreeFrame::setUp() {
  const Look& look = sc.look;
  const double side = sc.side;
  m = 0.07 * side;
  if (look.empty > 0) {
    const double a = sc.progress >= 1 ? 1.0 : smooth(sc.progress);
    mound(a, a * look.empty);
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
    if (u > 0) mound(u * sc.rise, std::sqrt(u) * sc.rise);
  }
  g = film ? film->g() : look.shown;
  A = film ? film->age() : look.age;
  z = film ? film->zoom(shape, p.fit) : zoom(shape, g, p.fit, A);
  s = 0.9 * side * k * z;
  L = shape.leafLen * s;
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
    if (own > 0.9 * parent && own > 0) q[i] = 0.9 * parent / own;
    if (b.at >= 1 && r[i] > 0) floor[i] = 0.86 * widthAt(b.parent, 1);
  }

  // Leaf outline of this frame's leaf form, in pixels.
  const double ratio = leafWidthOf(shape.leafForm);
  // Fine enough for the largest leaf a tree draws, twice the base length.
  leafPath = leafOutline(ratio, 2);
  leafCorners.clear();
  leafCorners.reserve(static_cast<std::size_t>(leafPath.elementCount()));
  for (int e = 0; e < leafPath.elementCount(); ++e) leafCorners.emplace_back(leafPath.elementAt(e));
  const QPainterPath small = leafOutline(ratio, 1);
  smallLeafCorners.clear();
  smallLeafCorners.reserve(static_cast<std::size_t>(small.elementCount()));
  for (int e = 0; e < small.elementCount(); ++e) smallLeafCorners.emplace_back(small.elementAt(e));
  ribCorners.clear();
  appendStroke(ribCorners, QPointF(0.08 * L, 0), QPointF(0.84 * L, 0), ribWidth(), 2 * deviceScale(canvas));
  return true;
}

void TreeFrame::paintScene() {
  wood();
  // Residents move only while the tree animates; else they keep the pose of
  // clock 0.
  const double residentClock = p.moving ? clock : 0.0;
  if (const double amount = owlShare(); amount > 0) owl(holeRect->rect, amount, residentClock);
  if (const double amount = squirrelShare(); amount > 0) {
    squirrel(shape.squirrelLimb, p.moving ? std::optional<double>(clock) : std::nullopt, amount, trunkPath);
  }
  fruitsOf(true);
  seedLeaves();
  // The leaves quiver faster and gust less than the wood.
  const double woodW = w;
  const double woodG = G;
  w = 2.3 * w;
  G = 0.05 * G;
  elderLeaves();
  leaves();
  w = woodW;
  G = woodG;
  fruitsOf(false);
  if (const double amount = nestShare(); amount > 0) {
    const int fork = shape.nestFork;
    double fly = 0;
    if (p.flyFrom && !film && p.moving) fly = clamp01((clock - *p.flyFrom - 0.15) / 1.1);
    const Bone& bone = (*bones)[fork];
    const double facing = std::cos(bone.dir() + sway[fork]) >= 0 ? 1.0 : -1.0;
    nest(px(fork, 1), amount, fly, residentClock, facing);
  }
  if (const double amount = fireflyShare(); amount > 0) {
    const Extent e = shape.extentAt(g, A);
    fireflies(e.height, e.halfWidth, amount, residentClock);
  }
}

// --- Wood --------------------------------------------------------------------

void TreeFrame::wood() {
  const std::size_t n = shape.branches.size();
  const double scale = deviceScale(canvas);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(p.wood);
  for (std::size_t bi = 0; bi < n; ++bi) {
    const int i = static_cast<int>(bi);
    if (!(r[i] > 0)) continue;
    const Branch& b = shape.branches[i];
    const int steps = i == 0 ? 16 : 7;
    std::vector<QPointF> right, left;
    right.reserve(steps + 1);
    left.reserve(steps + 1);
    for (int kk = 0; kk <= steps; ++kk) {
      const double t = static_cast<double>(kk) / steps;
      const QPointF c = px(i, t);
      const QPointF d = px(i, std::min(t + 0.02, 1.0)) - px(i, std::max(t - 0.02, 0.0));
      const double len = lengthOf(d);
      const QPointF normal = len > 0 ? QPointF(-d.y() / len, d.x() / len) : QPointF(1, 0);
      const double half = std::max(widthAt(i, t), 0.9) / 2;
      right.push_back(c + normal * half);
      left.push_back(c - normal * half);
    }
    const double tipHalf = std::max(widthAt(i, 1), 0.9) / 2;
    // A disc over a branch's base hides the joint.
    const auto joint = [&] {
      if (b.depth >= 1) fillDisc(canvas, (right[0] + left[0]) / 2, lengthOf(right[0] - left[0]) / 2);
    };
    // The outline goes up the left side and back down the right: the same
    // polygon as up the right and down the left, turning the way the tip's
    // disc does (clockwise on screen), so that where the disc overlaps the
    // outline in the winding fill nothing cancels out into a hole. The
    // joint's disc goes into the same fill: in one colour that is what
    // laying it on top shows, for one fill instead of two. Returns how many
    // polygons the corners hold, none when a disc is too large for them.
    thread_local std::vector<QPointF> corners;
    int ends[3] = {};
    const auto outlineCorners = [&]() -> int {
      corners.assign(left.begin(), left.end());
      corners.insert(corners.end(), right.rbegin(), right.rend());
      ends[0] = static_cast<int>(corners.size());
      const int discCorners = appendDisc(corners, px(i, 1), tipHalf, scale);
      ends[1] = ends[0] + discCorners;
      if (discCorners == 0) return 0;
      if (b.depth < 1) return 2;
      const int jointCorners = appendDisc(corners, (right[0] + left[0]) / 2, lengthOf(right[0] - left[0]) / 2, scale);
      ends[2] = ends[1] + jointCorners;
      return jointCorners > 0 ? 3 : 0;
    };
    // A branch is filled past QPainter where it can be; the trunk below.
    if (DirectFill* direct = i != 0 ? DirectScope::of(canvas) : nullptr) {
      const int polygons = outlineCorners();
      if (polygons > 0 &&
          direct->fill(corners.data(), ends, polygons, canvas.worldTransform(), qPremultiply(p.wood.rgba()))) {
        continue;
      }
    }
    QPainterPath outline;
    outline.moveTo(left[0]);
    for (std::size_t kk = 1; kk < left.size(); ++kk) outline.lineTo(left[kk]);
    for (std::size_t kk = right.size(); kk-- > 0;) outline.lineTo(right[kk]);
    outline.closeSubpath();
    addDisc(outline, px(i, 1), tipHalf, scale);
    outline.setFillRule(Qt::WindingFill);
    if (i == 0) {
      trunkPath = outline;
      // The trunk is cut off at the ground. Under a transform that only
      // scales, QPainter's clip to the ground is whole device rows, the
      // ground's height rounded, and the trunk is filled past it above them.
      bool filled = false;
      if (DirectFill* direct = DirectScope::of(canvas)) {
        const QTransform toDevice = canvas.worldTransform() * direct->worldToDevice();
        if (toDevice.type() <= QTransform::TxScale) {
          const int ground = A > 0 ? qRound(toDevice.map(QPointF(0, origin.y() + 0.5)).y()) : INT_MAX;
          const int polygons = outlineCorners();
          filled = polygons > 0 &&
                   direct->fillOnDevice(corners.data(), ends, polygons, toDevice, qPremultiply(p.wood.rgba()), ground);
        }
      }
      if (A > 0) {
        if (!filled) {
          canvas.save();
          canvas.setClipRect(QRectF(QPointF(-1e5, -1e5), QPointF(1e5, origin.y() + 0.5)));
          canvas.drawPath(outline);
          canvas.restore();
        }
        holeRect = foot(right, left);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(p.wood);
      } else if (!filled) {
        canvas.drawPath(outline);
      }
      continue;
    }
    canvas.drawPath(outline);
    joint();
  }
  if (holeRect) hole(*holeRect);
  if (A > 0) {
    knots();
    stubs();
  }
}

void TreeFrame::knots() {
  const QColor colour = bg(0.7 * p.shade.alphaF());
  for (const Knot& knot : shape.knots) {
    const int i = knot.branch;
    if (!(r[i] > 0)) continue;
    const double l = smooth((A - knot.showAge) / 0.3);
    if (l <= 0) continue;
    const Branch& b = shape.branches[i];
    const double t = knot.along;
    double W = (b.width + (b.tipWidth - b.width) * t) * std::pow(r[i], 1.3) * s * stout(b.depth, t, A);
    if (0.42 * W * l < 4) continue;
    const QPointF d = px(i, std::min(t + 0.03, 1.0)) - px(i, std::max(t - 0.03, 0.0));
    const double len = lengthOf(d);
    if (len <= 0) continue;
    const QPointF normal(-d.y() / len, d.x() / len);
    const QPointF centre = px(i, t) + normal * (knot.side * 0.14 * W);
    if (holeRect) {
      const double grow = 0.45 * W;
      if (holeRect->rect.adjusted(-grow, -grow, grow, grow).contains(centre)) continue;
    }
    canvas.save();
    canvas.translate(centre);
    canvas.rotate(std::atan2(d.y(), d.x()) * 180 / kPi);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    fillEllipse(canvas, QPointF(0, 0), 0.18 * W * l, 0.065 * W * l);
    canvas.restore();
  }
}

void TreeFrame::stubs() {
  for (const Stub& stub : shape.stubs) {
    const int i = stub.branch;
    if (!(r[i] > 0)) continue;
    const double mm = smooth((A - stub.showAge) / 0.3);
    if (mm <= 0) continue;
    const Branch& b = shape.branches[i];
    const double t = stub.along;
    const double W = (b.width + (b.tipWidth - b.width) * t) * std::pow(r[i], 1.3) * s * stout(b.depth, t, A);
    const QPointF d = px(i, std::min(t + 0.03, 1.0)) - px(i, std::max(t - 0.03, 0.0));
    const double len = lengthOf(d);
    if (len <= 0) continue;
    const QPointF dUnit = d / len;
    const QPointF n(-dUnit.y(), dUnit.x());
    const QPointF Q = px(i, t) + n * (stub.side * 0.3 * W);
    // Turned by -0.9 turn counter-clockwise with y up: clockwise on screen
    // for a positive turn.
    const double turnBy = -0.9 * stub.side;
    const double screenAngle = std::atan2(dUnit.y(), dUnit.x()) - turnBy;
    const QPointF u(std::cos(screenAngle), std::sin(screenAngle));
    const QPointF vv(-u.y(), u.x());
    const double N = stub.length * s * mm;
    const QPointF R = Q + u * N;
    const double M = std::min(0.22 * W, 0.3 * N);
    const double P = 0.62 * M;
    QPainterPath outline;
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
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(p.wood);
    canvas.drawPath(outline);
    if (P >= 1.5) {
      canvas.save();
      canvas.translate(R + u * (0.25 * P));
      canvas.rotate(screenAngle * 180 / kPi);
      canvas.setBrush(mix(p.wood, opaqueBg(), 0.12));
      fillEllipse(canvas, QPointF(0, 0), 0.35 * P, 0.85 * P);
      canvas.restore();
    }
    if (P >= 2.5) {
      QPen pen(bg(std::min(1.3 * p.shade.alphaF(), 1.0)), std::max(0.14 * P, 0.7));
      pen.setCapStyle(Qt::RoundCap);
      canvas.setPen(pen);
      canvas.drawLine(Q + u * (0.3 * N) + vv * (0.2 * M), R - u * (0.3 * P) + vv * (0.1 * P));
    }
  }
}

}  // namespace vamsu::app::tree
