#include "app/ui/tree/LeafStamp.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

#include "app/data/tree/scene/Curves.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/paint/SmallShapes.h"
#include "app/ui/tree/TreeFrame.h"

namespace vamsu::app::tree {

LeafStamp::LeafStamp(const TreeFrame& frame) : canvas_(frame.canvas), shade_(frame.p.shade), L_(frame.L) {
  // The outline of this frame's leaf form, in pixels.
  const double ratio = leafWidthOf(frame.shape.leafForm);
  // Fine enough for the largest leaf a tree draws, twice the base length.
  leafPath_ = outline(ratio, 2);
  leafCorners_.reserve(static_cast<std::size_t>(leafPath_.elementCount()));
  for (int e = 0; e < leafPath_.elementCount(); ++e) leafCorners_.emplace_back(leafPath_.elementAt(e));
  const QPainterPath small = outline(ratio, 1);
  smallLeafCorners_.reserve(static_cast<std::size_t>(small.elementCount()));
  for (int e = 0; e < small.elementCount(); ++e) smallLeafCorners_.emplace_back(small.elementAt(e));
  appendStroke(ribCorners_, QPointF(0.08 * L_, 0), QPointF(0.84 * L_, 0), ribWidth(), 2 * deviceScale(canvas_));
}

QPainterPath LeafStamp::outline(double ratio, double largest) const {
  // Straight pieces fine enough for the largest leaf drawn with them:
  // leaves are filled by the hundred, and QPainter would flatten the curves
  // again for every one.
  const double scale = largest * deviceScale(canvas_);
  QPainterPath leaf;
  leaf.moveTo(0, 0);
  addQuadTo(leaf, QPointF(0.46 * L_, -ratio * L_), QPointF(L_, 0), scale);
  addQuadTo(leaf, QPointF(0.46 * L_, ratio * L_), QPointF(0, 0), scale);
  return leaf;
}

void LeafStamp::draw(QPointF at, double angle, double size, const QColor& colour, double open, double bend,
                     const QPainterPath* path, bool narrow) {
  const double d = size;
  if (d <= 0 || open <= 0) return;
  const QPainterPath& drawn = path ? *path : leafPath_;
  // The leaf's own turn and scale: its length and width when it is still
  // opening.
  double turn = angle;
  double sx = d;
  double sy = d;
  bool rib = false;
  if (open >= 1) {
    rib = d * L_ >= 13;
  } else {
    const double e = leafLength(open);
    double kw = leafWidth(open);
    if (narrow) kw = std::max(kw, std::min(0.85 * e, 1.0));
    turn = angle - bend * (1 - smooth(open));
    sx = d * e;
    sy = d * kw;
    rib = d * L_ * e >= 13 && kw > 0.5;
  }
  const QTransform saved = canvas_.worldTransform();
  bool filled = false;
  if (DirectFill* direct = path ? nullptr : DirectScope::of(canvas_)) {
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
      const std::vector<QPointF>& outlineCorners = std::max(sx, sy) <= 1 ? smallLeafCorners_ : leafCorners_;
      const int corners = static_cast<int>(outlineCorners.size());
      filled = direct->fillOnDevice(outlineCorners.data(), &corners, 1, device, qPremultiply(colour.rgba()));
      // The midrib is drawn as QPainter draws it: a pen no wider than a
      // pixel as a thin line of that much ink, a wider one as the outline
      // of its round-capped stroke.
      const int ribEnd = static_cast<int>(ribCorners_.size());
      if (filled && (!rib ||
                     direct->lineOnDevice(QPointF(0.08 * L_, 0), QPointF(0.84 * L_, 0), ribWidth(), device,
                                          qPremultiply(shade_.rgba())) ||
                     direct->fillOnDevice(ribCorners_.data(), &ribEnd, 1, device, qPremultiply(shade_.rgba())))) {
        return;
      }
    }
  }
  QTransform local = saved;
  local.translate(at.x(), at.y());
  local.rotate(-turn * kDegrees);
  local.scale(sx, sy);
  canvas_.setWorldTransform(local);
  if (!filled) {
    canvas_.setPen(Qt::NoPen);
    canvas_.setBrush(colour);
    canvas_.drawPath(drawn);
  }
  if (rib) {
    QPen vein(shade_, ribWidth());
    vein.setCapStyle(Qt::RoundCap);
    canvas_.setPen(vein);
    canvas_.drawLine(QPointF(0.08 * L_, 0), QPointF(0.84 * L_, 0));
    canvas_.setPen(Qt::NoPen);
  }
  canvas_.setWorldTransform(saved);
}

}  // namespace vamsu::app::tree
