/*
 * Builds the emblem's curve and arrowhead triangle afresh on each call, in the shared design
 * units.
 */
#include "app/ui/paint/Emblem.h"

#include <QPainterPath>

namespace vamsu::app::Emblem {

QPainterPath curve() {
  QPainterPath path(kStart);
  path.cubicTo(kControl1, kControl2, kEnd);
  return path;
}

QPolygonF arrowhead() { return QPolygonF({{630, 257.1}, {503.3, 174.5}, {517.4, 358.0}}); }

}  // namespace vamsu::app::Emblem
