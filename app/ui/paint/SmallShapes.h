#pragma once

#include <QPointF>

#include <vector>

class QColor;
class QLineF;
class QPainter;
class QPainterPath;
class QPolygonF;

namespace vamsu::app {

// Small round shapes as polygons fine enough that no pixel tells them from
// the curves: QPainter turns every ellipse and round cap into Bézier
// segments and flattens them again, which costs far more than the few
// pixels these shapes cover. Each takes the painter's transform into
// account when it picks how many corners a curve needs. They are drawn in
// the hundreds a frame, so none puts the painter's state back: each leaves
// the pen off, and those given a colour leave it as the brush.

// A disc in the painter's brush, without outline.
void fillDisc(QPainter& canvas, QPointF centre, double radius);

// An ellipse of radii `rx` and `ry` in the painter's brush, without
// outline, its corners chosen for the larger radius.
void fillEllipse(QPainter& canvas, QPointF centre, double rx, double ry);

// A ring of `width` around `radius` (a circle's outline) in `colour`.
void fillRing(QPainter& canvas, QPointF centre, double radius, double width, const QColor& colour);

// A straight stroke from `from` to `to`, `width` wide with round caps, in
// `colour`: what a round-capped pen draws for the line.
void fillStroke(QPainter& canvas, QPointF from, QPointF to, double width, const QColor& colour);

// What QPainter draws for a round-capped pen of `width` in `colour` along
// the line, drawn past QPainter where the painter allows: a thin line for a
// pen no wider than a device pixel, else the outline of the stroke. With
// QPainter it is the pen's own line, and the pen is left set.
void penLine(QPainter& canvas, QPointF from, QPointF to, double width, const QColor& colour);

// Round-capped strokes of one width and colour filled as one shape: where
// they cross, the colour is laid once. For an opaque colour that is what
// drawing them one by one shows, at a fraction of the cost.
void fillStrokes(QPainter& canvas, const QLineF* lines, int count, double width, const QColor& colour);

// A round-capped stroke along the quadratic curve from `from` through the
// control point `control` to `to`.
void fillCurveStroke(QPainter& canvas, QPointF from, QPointF control, QPointF to, double width,
                     const QColor& colour);

// Adds a disc to a path as a closed polygon, turning the way
// `QPainterPath::addEllipse` does; `scale` is the painter's `deviceScale`.
void addDisc(QPainterPath& path, QPointF centre, double radius, double scale);

// Appends the same disc as `addDisc` to a list of corners and returns how
// many it appended: none when the disc is too large for a polygon to keep
// within a tenth of a pixel of it (addDisc then uses QPainter's ellipse).
int appendDisc(std::vector<QPointF>& corners, QPointF centre, double radius, double scale);

// Appends the outline of `fillStroke`'s stroke to a list of corners and
// returns how many it appended (none for a line without length).
int appendStroke(std::vector<QPointF>& corners, QPointF from, QPointF to, double width, double scale);

// Continues a path with the quadratic curve through `control` to `to` as
// straight pieces within the tolerance at `scale`.
void addQuadTo(QPainterPath& path, QPointF control, QPointF to, double scale);

// How many corners a circle of `radius` (in device pixels) needs so that no
// edge strays more than a tenth of a pixel from the curve.
int cornersFor(double deviceRadius);

// The painter's scale from its coordinates to device pixels.
double deviceScale(const QPainter& canvas);

}  // namespace vamsu::app
