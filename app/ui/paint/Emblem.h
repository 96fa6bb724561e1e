#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QPainterPath;

// The emblem's design (a curve that starts in a ring and ends in an
// arrowhead) in its space of 1000 units, shared by the touchpoint icons, the
// `merk` icon and the brand logo.
namespace vamsu::app::Emblem {

inline constexpr QPointF kStart{222.5, 585};
inline constexpr QPointF kControl1{494.4, 601.5};
inline constexpr QPointF kControl2{329.6, 280.2};
inline constexpr QPointF kEnd{543.8, 263.7};
inline constexpr QRectF kFrame{QPointF(172.5, 174.5), QPointF(630, 635)};

QPainterPath curve();
QPolygonF arrowhead();

}  // namespace vamsu::app::Emblem
