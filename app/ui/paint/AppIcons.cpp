/*
 * Draws the line icons as vector shapes on a small design grid. IconPainter::paint scales the
 * painter from grid units to the wanted width and hands over to paintShapes, which picks pen
 * widths and coordinates per icon, so strokes grow with the icon. The emblem, gear and tag have
 * painters of their own that save and restore the painter's state and can be called directly in
 * grid units. Outlines that take some computing are kept in statics or in a small per-thread
 * cache, so repaints only stroke them.
 */
#include "app/ui/paint/AppIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "app/ui/paint/Arc.h"
#include "app/ui/paint/Emblem.h"

namespace vamsu::app {
namespace {

constexpr double kPi = std::numbers::pi;

QPen linePen(const QColor& color, double width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  // The first point must be a moveTo: a fresh path stands at (0, 0), and a lineTo would draw a
  // stray stroke from there.
  bool first = true;
  for (const QPointF& p : points) {
    if (first) path.moveTo(p);
    else path.lineTo(p);
    first = false;
  }
  return path;
}

// A chain given as a start and relative steps ("from p by d, by e").
QPainterPath steps(QPointF from, std::initializer_list<QPointF> by) {
  QPainterPath path(from);
  // Each step counts from the end of the previous one, not from the start: the tick in `taken`
  // runs (8.4, 12.3), (10.9, 14.8), (15.8, 9.6).
  for (const QPointF& d : by) path.lineTo(path.currentPosition() + d);
  return path;
}

void line(QPainter& p, QPointF a, QPointF b) { p.drawLine(a, b); }

void circle(QPainter& p, QPointF c, double r) { p.drawEllipse(c, r, r); }

void roundRect(QPainter& p, QPointF a, QPointF b, double r) { p.drawRoundedRect(QRectF(a, b), r, r); }

// With y growing downward a larger angle turns clockwise on screen, so -kPi / 2 points straight
// up.
QPointF polar(QPointF centre, double r, double angle) {
  return centre + QPointF(r * std::cos(angle), r * std::sin(angle));
}

void paintLock(QPainter& p, bool open) {
  roundRect(p, {5, 10.5}, {19, 20.5}, 2.5);
  QPainterPath shackle(QPointF(8, 10.5));
  shackle.lineTo(8, 7.6);
  // Closed, the ends lie 8 apart, twice the radius, which makes an exact half circle. Open, the
  // arc stops higher at (15.7, 6.1) and the zero step after it adds no right leg, so the shackle
  // hangs clear of the body.
  arcTo(shackle, open ? QPointF(15.7, 6.1) : QPointF(16, 7.6), 4);
  shackle.lineTo(shackle.currentPosition() + (open ? QPointF(0, 0) : QPointF(0, 2.9)));
  p.drawPath(shackle);
  line(p, {12, 14.6}, {12, 16.6});
}

QPainterPath stickerOutline() {
  const QPointF centre(12, 12);
  // The two angles, 14.4 and 75.6 degrees, bound the cut corner at the lower right. They leave a
  // gap of 61.2 degrees, and the arc's sweep of 1.66 × 180 = 298.8 fills the rest of the circle;
  // change an angle and the sweep must follow.
  const double a1 = 0.08 * kPi, a2 = 0.42 * kPi;
  const QPointF p1 = polar(centre, 9.2, a1), p2 = polar(centre, 9.2, a2);
  const QPointF mid = (p1 + p2) / 2;
  // The tip of the fold lies 42% of the way from the middle of the cut to the centre, about
  // (15.25, 15.25).
  const QPointF p3 = mid + (centre - mid) * 0.42;
  QPainterPath path(p1);
  // The long way round over the top: counter-clockwise on screen, which Qt
  // counts as a positive sweep.
  path.arcTo(QRectF(centre.x() - 9.2, centre.y() - 9.2, 18.4, 18.4), -a1 * 180 / kPi, 1.66 * 180);
  // The arc ended at p2. The straight cut goes back to p1, and the two curves return through p3 to
  // p2, which closes the fold.
  path.lineTo(p1);
  path.quadTo(p3 + QPointF(0.6, -0.6), p3);
  path.quadTo(p3 + QPointF(-0.6, 0.6), p2);
  return path;
}

// Draws one icon's shapes in grid units; the pen and brush are the
// caller's until an entry says otherwise.
void paintShapes(QPainter& p, AppIcons icon, const QColor& color) {
  const auto pen = [&](double width) { p.setPen(linePen(color, width)); };
  // Entries start without a fill. `play` sets a brush and leaves it set; the restore in
  // IconPainter::paint undoes that.
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case AppIcons::studie:
      pen(1.5);
      p.drawPolygon(QPolygonF({{3, 10}, {12, 3}, {21, 10}, {21, 21}, {15, 21}, {15, 14}, {9, 14}, {9, 21}, {3, 21}}));
      break;
    case AppIcons::vakken: {
      pen(1.8);
      QPainterPath path;
      path.addRect(QRectF(QPointF(5, 4.5), QPointF(8.5, 19.5)));
      path.addRect(QRectF(QPointF(10.5, 4.5), QPointF(14, 19.5)));
      QPainterPath leaning = steps({16, 5.4}, {{3, -0.9}, {3.2, 14.6}, {-3, 0.9}});
      leaning.closeSubpath();
      path.addPath(leaning);
      p.drawPath(path);
      break;
    }
    case AppIcons::taken:
      pen(1.8);
      circle(p, {12, 12}, 8.5);
      p.drawPath(steps({8.4, 12.3}, {{2.5, 2.5}, {4.9, -5.2}}));
      break;
    case AppIcons::focus:
      pen(2.4);
      circle(p, {12, 12}, 7.5);
      break;
    case AppIcons::voortgang:
      pen(1.8);
      p.drawPath(steps({3.5, 17.5}, {{5.5, -5.5}, {4, 4}, {7.5, -8}}));
      p.drawPath(steps({15, 8}, {{5.5, 0}, {0, 5.5}}));
      break;
    case AppIcons::merk:
      paintMerk(p, color);
      break;
    case AppIcons::gear:
      paintGear(p, linePen(color, 1.8));
      break;
    case AppIcons::search:
      pen(1.9);
      circle(p, {11, 11}, 6.5);
      line(p, {16, 16}, {20.5, 20.5});
      break;
    case AppIcons::plus:
      pen(2);
      line(p, {12, 5}, {12, 19});
      line(p, {5, 12}, {19, 12});
      break;
    case AppIcons::chevron:
      pen(2.2);
      p.drawPath(polyline({{9, 5.5}, {15.5, 12}, {9, 18.5}}));
      break;
    case AppIcons::chevronLeft:
      pen(2.2);
      p.drawPath(polyline({{15, 5.5}, {8.5, 12}, {15, 18.5}}));
      break;
    case AppIcons::chevronDown:
      pen(2.2);
      p.drawPath(polyline({{5.5, 9}, {12, 15.5}, {18.5, 9}}));
      break;
    case AppIcons::play:
      pen(2);
      p.setBrush(color);
      p.drawPolygon(QPolygonF({{8, 5.2}, {19.4, 12}, {8, 18.8}}));
      break;
    case AppIcons::fillIn:
      pen(1.5);
      circle(p, {7, 7}, 6.25);
      line(p, {7, 4}, {7, 10});
      line(p, {4, 7}, {10, 7});
      break;
    case AppIcons::phone:
      pen(2);
      roundRect(p, {6.5, 2.5}, {17.5, 21.5}, 2.8);
      line(p, {10.5, 18}, {13.5, 18});
      break;
    case AppIcons::check:
      pen(2.6);
      p.drawPath(polyline({{6, 12.5}, {10.2, 16.7}, {18, 7.8}}));
      break;
    case AppIcons::lock:
    case AppIcons::lockOpen:
      pen(1.9);
      paintLock(p, icon == AppIcons::lockOpen);
      break;
    case AppIcons::expand:
      pen(1.9);
      p.drawPath(polyline({{14, 4}, {20, 4}, {20, 10}}));
      p.drawPath(polyline({{20, 4}, {13.5, 10.5}}));
      p.drawPath(polyline({{10, 20}, {4, 20}, {4, 14}}));
      p.drawPath(polyline({{4, 20}, {10.5, 13.5}}));
      break;
    case AppIcons::close:
      pen(2);
      line(p, {6, 6}, {18, 18});
      line(p, {18, 6}, {6, 18});
      break;
    case AppIcons::laptop:
      pen(1.8);
      roundRect(p, {4.5, 5}, {19.5, 15.5}, 1.6);
      line(p, {2.5, 19}, {21.5, 19});
      break;
    case AppIcons::tikblok: {
      pen(1.7);
      roundRect(p, {3, 3}, {21, 21}, 5);
      pen(1);
      QPainterPath highlight(QPointF(5.2, 9.4));
      highlight.lineTo(5.2, 8);
      // The highlight shares its centre (8, 8) with the block's rounded corner, radius 2.8 inside
      // 5, so the two curves run parallel. Both straight ends are 1.4 long.
      highlight.arcTo(QRectF(8 - 2.8, 8 - 2.8, 5.6, 5.6), 180, -90);
      highlight.lineTo(highlight.currentPosition() + QPointF(1.4, 0));
      p.drawPath(highlight);
      paintSign(p, color, {12, 12}, 8.2);
      break;
    }
    case AppIcons::tikpas:
      pen(1.7);
      roundRect(p, {2, 5.6}, {22, 18.4}, 2);
      paintSign(p, color, {12, 12}, 8.2);
      break;
    case AppIcons::tiksleutelhanger:
      pen(1.7);
      p.drawPath(hangerOutline());
      pen(1.3);
      circle(p, {12, 5}, 1.35);
      paintSign(p, color, {12, 14.6}, 8.6);
      break;
    case AppIcons::tikpunt: {
      pen(1.7);
      static const QPainterPath sticker = stickerOutline();
      p.drawPath(sticker);
      paintSign(p, color, {11.3, 11.3}, 7.8);
      break;
    }
  }
}

}  // namespace

// Relies on the enum counting up from 0 without gaps and on kIconCount matching its length; a new
// icon needs both changed together.
std::array<AppIcons, kIconCount> allIcons() {
  std::array<AppIcons, kIconCount> icons{};
  for (int i = 0; i < kIconCount; ++i) icons[static_cast<std::size_t>(i)] = static_cast<AppIcons>(i);
  return icons;
}

double iconGrid(AppIcons icon) { return icon == AppIcons::fillIn ? 14 : 24; }

void IconPainter::paint(QPainter& painter, double width) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // For example, 48 wide on the 24 grid scales by 2, so a 1.8 pen comes out 3.6 wide; `fillIn`
  // reaches the same scale at a width of 28.
  const double scale = width / iconGrid(icon);
  painter.scale(scale, scale);
  paintShapes(painter, icon, color);
  painter.restore();
}

namespace {

// The emblem's curve, arrowhead and ring centre at one place and size.
struct SignGeometry {
  QPointF centre;
  double size = 0;
  QPainterPath curve;
  QPolygonF head;
  QPointF ring;
};

// The few places and sizes the icons draw the emblem at, each built once.
const SignGeometry& signAt(QPointF centre, double size) {
  // One cache per thread, so no lock is needed. The returned reference holds only until the next
  // call on that thread, which may erase or move entries.
  thread_local std::vector<SignGeometry> cache;
  for (const SignGeometry& g : cache) {
    // Compares the coordinates exactly, as QPointF's own == is fuzzy. The icons pass the same
    // constants each time, so repeated paints find their entry.
    if (g.centre.x() == centre.x() && g.centre.y() == centre.y() && g.size == size) return g;
  }
  const double k = size / Emblem::kFrame.height();
  const QPointF origin = Emblem::kFrame.center();
  // Puts the centre of the emblem's frame on `centre` and scales its height to `size`.
  const auto map = [&](QPointF d) { return centre + (d - origin) * k; };
  SignGeometry g;
  g.centre = centre;
  g.size = size;
  g.curve = QPainterPath(map(Emblem::kStart));
  g.curve.cubicTo(map(Emblem::kControl1), map(Emblem::kControl2), map(Emblem::kEnd));
  g.head = Emblem::arrowhead();
  const QPointF middle = (g.head[0] + g.head[1] + g.head[2]) / 3;
  // Enlarges the arrowhead by 15% about its own centroid before mapping, so it grows in place: a
  // corner 10 units from the middle moves to 11.5.
  for (QPointF& v : g.head) v = map(middle + (v - middle) * 1.15);
  g.ring = map(Emblem::kStart);
  // Holds at most eight entries and drops the oldest built, so callers with ever-changing sizes
  // cannot grow it without end.
  if (cache.size() >= 8) cache.erase(cache.begin());
  cache.push_back(std::move(g));
  return cache.back();
}

}  // namespace

void paintSign(QPainter& p, const QColor& color, QPointF centre, double size) {
  const SignGeometry& g = signAt(centre, size);
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(linePen(color, 1.5));
  p.drawPath(g.curve);

  p.setBrush(color);
  // The thin outline in the fill colour rounds the arrowhead's corners and widens it by 0.35 on
  // each side.
  p.setPen(linePen(color, 0.7));
  p.drawPolygon(g.head);

  p.setBrush(Qt::NoBrush);
  p.setPen(linePen(color, 1.0));
  const double r = 1.3;
  p.drawEllipse(g.ring, r, r);
  p.restore();
}

void paintMerk(QPainter& p, const QColor& color) {
  const QPainterPath curve = Emblem::curve();
  const QPolygonF head = Emblem::arrowhead();
  // The bounding box knows nothing of stroke width, so it grows by 29, half the 58 pen; the ring's
  // outer radius of 50 is added below.
  QRectF box = curve.boundingRect().adjusted(-29, -29, 29, 29);
  box = box.united(head.boundingRect());
  box = box.united(QRectF(Emblem::kStart - QPointF(50, 50), QSizeF(100, 100)));
  const double m = std::max(box.width(), box.height());

  p.save();
  p.translate(12, 12);
  // The longer side becomes 23 units, leaving half a unit free at either end of the grid. The
  // transforms act on points in reverse order: box centre to the origin, then the scale, then the
  // move to (12, 12).
  p.scale(23 / m, 23 / m);
  p.translate(-box.center());
  p.setPen(QPen(color, 58, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(head);
  QPainterPath ring;
  // Odd-even filling leaves the inner circle out of this path, giving a band from radius 22 to 50.
  ring.setFillRule(Qt::OddEvenFill);
  ring.addEllipse(Emblem::kStart, 50, 50);
  ring.addEllipse(Emblem::kStart, 22, 22);
  p.drawPath(ring);
  p.restore();
}

void paintGear(QPainter& p, const QPen& pen) {
  const QPointF c(12, 12);
  // A fixed path on the grid: built once for the run.
  static const QPainterPath outline = [c] {
    constexpr double kRoot = 7.2, kTip = 10;
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
      // Teeth stand 60 degrees apart, the first pointing up. Each leaves the root circle 18
      // degrees before its axis, is 21.6 degrees wide at the tip and returns 18 degrees after it,
      // so the root arcs between teeth span 24 degrees.
      const double theta = i * kPi / 3 - kPi / 2;
      const QPointF arrive = polar(c, kRoot, theta - 0.1 * kPi);
      if (i == 0) path.moveTo(arrive);
      else arcTo(path, arrive, kRoot);
      path.lineTo(polar(c, kTip, theta - 0.06 * kPi));
      arcTo(path, polar(c, kTip, theta + 0.06 * kPi), kTip);
      path.lineTo(polar(c, kRoot, theta + 0.1 * kPi));
    }
    // -0.6 × kPi is -108 degrees, the first tooth's starting point, so the last root arc meets the
    // start exactly.
    arcTo(path, polar(c, kRoot, -0.6 * kPi), kRoot);
    path.closeSubpath();
    return path;
  }();
  p.save();
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
  circle(p, c, 3.2);
  p.restore();
}

std::array<QPointF, 2> hangerFilletCentres() {
  // 5.2 is the tab radius 3.6 plus the fillet radius 1.6, and 0.1 the height between the hole's
  // centre at 5 and the fillets at 4.9. That makes the fillets touch the tab's circle; 4.9 + 1.6 =
  // 6.5 makes them touch the body's top edge as well. These numbers must change together with
  // those in hangerOutline.
  const double dx = std::sqrt(5.2 * 5.2 - 0.1 * 0.1);
  return {QPointF(12 - dx, 4.9), QPointF(12 + dx, 4.9)};
}

const QPainterPath& hangerOutline() {
  static const QPainterPath outline = [] {
    const QPointF hole(12, 5);
    constexpr double kTab = 3.6, kFillet = 1.6, kCorner = 4.4;
    const auto [left, right] = hangerFilletCentres();
    // Where a fillet meets the tab: 3.6 from the hole's centre on the line towards the fillet's
    // centre, so the curves join without a kink.
    const auto touch = [&](QPointF fillet) {
      const QPointF d = fillet - hole;
      return hole + d * (kTab / std::hypot(d.x(), d.y()));
    };
    // The tab's long way over only when the hole lies above the fillets.
    const bool overTop = hole.y() < left.y();
    QPainterPath path(QPointF(8.4, 6.5));
    path.lineTo(left.x(), 6.5);
    arcTo(path, touch(left), kFillet, Turn::CounterClockwise);
    // As 5 < 4.9 is false, `overTop` is false and the tab takes the shorter arc, just under a half
    // turn at about 178 degrees.
    arcTo(path, touch(right), kTab, Turn::Clockwise, overTop);
    arcTo(path, QPointF(right.x(), 6.5), kFillet, Turn::CounterClockwise);
    path.lineTo(15.6, 6.5);
    // The body spans 4 to 20 across and 6.5 to 22.5 down. Its straight edges stop 4.4 short of
    // each corner, as in 20 - 4.4 = 15.6, so a change to kCorner must move these points too.
    arcTo(path, {20, 10.9}, kCorner);
    path.lineTo(20, 18.1);
    arcTo(path, {15.6, 22.5}, kCorner);
    path.lineTo(8.4, 22.5);
    arcTo(path, {4, 18.1}, kCorner);
    path.lineTo(4, 10.9);
    arcTo(path, {8.4, 6.5}, kCorner);
    path.closeSubpath();
    return path;
  }();
  return outline;
}

}  // namespace vamsu::app
