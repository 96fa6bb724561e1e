#include "app/ui/paint/SmallShapes.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ui/paint/DirectFill.h"

namespace vamsu::app {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The widest a polygon edge may stray from the true curve, in device pixels.
constexpr double kTolerance = 0.1;
// Above this a shape is large enough for QPainter's own curves.
constexpr int kMostCorners = 128;

// Appends the arc of `radius` about `centre` from angle `from` turning by
// `sweep`, in `steps` segments, first point included.
void appendArc(QPolygonF& out, QPointF centre, double radius, double from, double sweep, int steps) {
  const double step = sweep / steps;
  const double c = std::cos(step);
  const double s = std::sin(step);
  double x = std::cos(from) * radius;
  double y = std::sin(from) * radius;
  for (int k = 0; k <= steps; ++k) {
    out.append(QPointF(centre.x() + x, centre.y() + y));
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }
}

// The segments of a round cap of half-width `half`.
int capStepsFor(double half, double scale) { return std::max(2, (cornersFor(half * scale) + 1) / 2); }

// A round cap of half-width `half` at `at`, facing `(dx, dy)` (unit), in
// `steps` segments.
void appendCap(QPolygonF& out, QPointF at, double dx, double dy, double half, int steps) {
  // From the left of the direction round the front to its right.
  appendArc(out, at, half, std::atan2(dy, dx) - kPi / 2, kPi, steps);
}

// The outline being built, kept between shapes: hundreds are drawn a frame,
// and a fresh polygon grows by reallocation point after point. Every shape
// empties it before use and hands it to the painter before the next one.
QPolygonF& scratch(int capacity) {
  thread_local QPolygonF polygon;
  polygon.clear();
  polygon.reserve(capacity);
  return polygon;
}

void fillPolygon(QPainter& canvas, const QPolygonF& polygon, const QColor& colour) {
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(colour);
  if (DirectFill* direct = DirectScope::of(canvas)) {
    if (direct->fill(polygon.constData(), static_cast<int>(polygon.size()), canvas.worldTransform(),
                     qPremultiply(colour.rgba()))) {
      return;
    }
  }
  canvas.drawPolygon(polygon, Qt::WindingFill);
}

}  // namespace

double deviceScale(const QPainter& canvas) {
  const QTransform t = canvas.deviceTransform();
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

int cornersFor(double deviceRadius) {
  if (deviceRadius <= kTolerance) return 4;
  const double turn = std::acos(std::max(-1.0, 1 - kTolerance / deviceRadius));
  return std::clamp(static_cast<int>(std::ceil(kPi / turn)), 4, kMostCorners + 1);
}

namespace {

// Fills a polygon in the painter's brush, past QPainter where it can.
void fillInBrush(QPainter& canvas, const QPolygonF& polygon) {
  const QBrush& brush = canvas.brush();
  if (DirectFill* direct = brush.style() == Qt::SolidPattern ? DirectScope::of(canvas) : nullptr) {
    if (direct->fill(polygon.constData(), static_cast<int>(polygon.size()), canvas.worldTransform(),
                     qPremultiply(brush.color().rgba()))) {
      return;
    }
  }
  canvas.drawPolygon(polygon);
}

}  // namespace

void fillDisc(QPainter& canvas, QPointF centre, double radius) {
  if (radius <= 0) return;
  const int corners = cornersFor(radius * deviceScale(canvas));
  canvas.setPen(Qt::NoPen);
  if (corners > kMostCorners) {
    canvas.drawEllipse(centre, radius, radius);
    return;
  }
  QPolygonF& polygon = scratch(corners + 1);
  appendArc(polygon, centre, radius, 0, 2 * kPi, corners);
  polygon.removeLast();
  fillInBrush(canvas, polygon);
}

void fillEllipse(QPainter& canvas, QPointF centre, double rx, double ry) {
  if (rx <= 0 || ry <= 0) return;
  const int corners = cornersFor(std::max(rx, ry) * deviceScale(canvas));
  canvas.setPen(Qt::NoPen);
  if (corners > kMostCorners) {
    canvas.drawEllipse(centre, rx, ry);
    return;
  }
  QPolygonF& polygon = scratch(corners + 1);
  appendArc(polygon, QPointF(0, 0), 1, 0, 2 * kPi, corners);
  polygon.removeLast();
  for (QPointF& corner : polygon) corner = QPointF(centre.x() + rx * corner.x(), centre.y() + ry * corner.y());
  fillInBrush(canvas, polygon);
}

void fillRing(QPainter& canvas, QPointF centre, double radius, double width, const QColor& colour) {
  if (width <= 0) return;
  const double outer = radius + width / 2;
  const double inner = std::max(radius - width / 2, 0.0);
  const int corners = cornersFor(outer * deviceScale(canvas));
  if (corners > kMostCorners) {
    canvas.setPen(QPen(colour, width));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(centre, radius, radius);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    return;
  }
  QPainterPath ring;
  ring.reserve(2 * (corners + 1));
  ring.setFillRule(Qt::OddEvenFill);
  QPolygonF& around = scratch(corners + 1);
  appendArc(around, centre, outer, 0, 2 * kPi, corners);
  ring.addPolygon(around);
  if (inner > 0) {
    QPolygonF& hole = scratch(corners + 1);
    appendArc(hole, centre, inner, 0, 2 * kPi, corners);
    ring.addPolygon(hole);
  }
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(colour);
  canvas.drawPath(ring);
}

namespace {

// The outline of a round-capped stroke in the scratch polygon.
const QPolygonF& strokeOutline(QPointF from, QPointF to, double width, double scale) {
  const double half = width / 2;
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  const int capSteps = capStepsFor(half, scale);
  QPolygonF& outline = scratch(2 * (capSteps + 1));
  // QPainter draws nothing for a line without length, round caps or not.
  if (length < 1e-9) return outline;
  const double dx = d.x() / length;
  const double dy = d.y() / length;
  appendCap(outline, to, dx, dy, half, capSteps);
  appendCap(outline, from, -dx, -dy, half, capSteps);
  return outline;
}

}  // namespace

void addDisc(QPainterPath& path, QPointF centre, double radius, double scale) {
  if (radius <= 0) return;
  const int corners = cornersFor(radius * scale);
  if (corners > kMostCorners) {
    path.addEllipse(centre, radius, radius);
    return;
  }
  QPolygonF& polygon = scratch(corners + 1);
  appendArc(polygon, centre, radius, 0, 2 * kPi, corners);
  path.addPolygon(polygon);
  path.closeSubpath();
}

int appendStroke(std::vector<QPointF>& corners, QPointF from, QPointF to, double width, double scale) {
  if (width <= 0) return 0;
  const QPolygonF& outline = strokeOutline(from, to, width, scale);
  corners.insert(corners.end(), outline.begin(), outline.end());
  return static_cast<int>(outline.size());
}

int appendDisc(std::vector<QPointF>& corners, QPointF centre, double radius, double scale) {
  if (radius <= 0) return 0;
  const int count = cornersFor(radius * scale);
  if (count > kMostCorners) return 0;
  QPolygonF& polygon = scratch(count + 1);
  appendArc(polygon, centre, radius, 0, 2 * kPi, count);
  polygon.removeLast();
  corners.insert(corners.end(), polygon.begin(), polygon.end());
  return static_cast<int>(polygon.size());
}

namespace {

// How many straight pieces keep a quadratic curve within the tolerance:
// it strays at most |from - 2 control + to| / 8 from its one chord, and a
// quarter of that for every doubling of the pieces.
int piecesFor(QPointF from, QPointF control, QPointF to, double scale) {
  const QPointF bend = from - 2 * control + to;
  const double deviation = std::hypot(bend.x(), bend.y()) / 8 * scale;
  return std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / kTolerance))), 1, 32);
}

}  // namespace

void addQuadTo(QPainterPath& path, QPointF control, QPointF to, double scale) {
  const QPointF from = path.currentPosition();
  const int pieces = piecesFor(from, control, to, scale);
  for (int k = 1; k <= pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    const double u = 1 - t;
    path.lineTo(u * u * from + 2 * u * t * control + t * t * to);
  }
}

void fillStroke(QPainter& canvas, QPointF from, QPointF to, double width, const QColor& colour) {
  if (width <= 0) return;
  const QPolygonF& outline = strokeOutline(from, to, width, deviceScale(canvas));
  if (!outline.isEmpty()) fillPolygon(canvas, outline, colour);
}

void penLine(QPainter& canvas, QPointF from, QPointF to, double width, const QColor& colour) {
  if (width <= 0) return;
  if (DirectFill* direct = DirectScope::of(canvas)) {
    if (direct->line(from, to, width, canvas.worldTransform(), qPremultiply(colour.rgba()))) return;
    const QPolygonF& outline = strokeOutline(from, to, width, deviceScale(canvas));
    if (outline.isEmpty() || direct->fill(outline.constData(), static_cast<int>(outline.size()),
                                          canvas.worldTransform(), qPremultiply(colour.rgba()))) {
      return;
    }
  }
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  canvas.setPen(pen);
  canvas.drawLine(from, to);
}

void fillStrokes(QPainter& canvas, const QLineF* lines, int count, double width, const QColor& colour) {
  if (width <= 0 || count <= 0) return;
  const double scale = deviceScale(canvas);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(colour);
  // Every outline turns the same way, so overlaps count once.
  thread_local std::vector<QPointF> points;
  thread_local std::vector<int> ends;
  points.clear();
  ends.clear();
  for (int k = 0; k < count; ++k) {
    const QPolygonF& outline = strokeOutline(lines[k].p1(), lines[k].p2(), width, scale);
    if (outline.isEmpty()) continue;
    points.insert(points.end(), outline.begin(), outline.end());
    ends.push_back(static_cast<int>(points.size()));
  }
  if (ends.empty()) return;
  if (DirectFill* direct = DirectScope::of(canvas)) {
    if (direct->fill(points.data(), ends.data(), static_cast<int>(ends.size()), canvas.worldTransform(),
                     qPremultiply(colour.rgba()))) {
      return;
    }
  }
  thread_local QPainterPath path;
  path.clear();
  path.setFillRule(Qt::WindingFill);
  int start = 0;
  for (const int end : ends) {
    path.moveTo(points[start]);
    for (int i = start + 1; i < end; ++i) path.lineTo(points[i]);
    path.closeSubpath();
    start = end;
  }
  canvas.drawPath(path);
}

void fillCurveStroke(QPainter& canvas, QPointF from, QPointF control, QPointF to, double width,
                     const QColor& colour) {
  if (width <= 0) return;
  const double half = width / 2;
  const double scale = deviceScale(canvas);
  const int pieces = piecesFor(from, control, to, scale);
  if (pieces == 1) {
    fillStroke(canvas, from, to, width, colour);
    return;
  }
  thread_local std::vector<QPointF> points;
  thread_local std::vector<QPointF> normals;
  points.resize(pieces + 1);
  normals.resize(pieces + 1);
  for (int k = 0; k <= pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    const double u = 1 - t;
    points[k] = u * u * from + 2 * u * t * control + t * t * to;
    // The curve's direction at t, turned a quarter to the left.
    QPointF tangent = 2 * u * (control - from) + 2 * t * (to - control);
    double n = std::hypot(tangent.x(), tangent.y());
    if (n < 1e-9) {
      tangent = to - from;
      n = std::hypot(tangent.x(), tangent.y());
    }
    if (n < 1e-9) {
      fillStroke(canvas, from, to, width, colour);
      return;
    }
    normals[k] = QPointF(tangent.y() / n, -tangent.x() / n);
  }
  const int capSteps = capStepsFor(half, scale);
  QPolygonF& outline = scratch(2 * (pieces + 1) + 2 * (capSteps + 1));
  for (int k = 0; k <= pieces; ++k) outline.append(points[k] + normals[k] * half);
  const QPointF endDir(-normals[pieces].y(), normals[pieces].x());
  // The end cap turns from the left side round the front to the right side.
  appendCap(outline, to, endDir.x(), endDir.y(), half, capSteps);
  for (int k = pieces; k >= 0; --k) outline.append(points[k] - normals[k] * half);
  const QPointF startDir(-normals[0].y(), normals[0].x());
  appendCap(outline, from, -startDir.x(), -startDir.y(), half, capSteps);
  fillPolygon(canvas, outline, colour);
}

}  // namespace vamsu::app
