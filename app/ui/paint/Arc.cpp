#include "app/ui/paint/Arc.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace vamsu::app {

void arcTo(QPainterPath& path, QPointF to, double r, Turn turn, bool large) {
  const QPointF from = path.currentPosition();
  const QPointF chord = to - from;
  const double length = std::hypot(chord.x(), chord.y());
  if (length == 0) return;
  const double half = length / 2;
  r = std::max(std::abs(r), half);
  const double h = std::sqrt(std::max(0.0, r * r - half * half));
  const QPointF mid = (from + to) / 2;
  const QPointF normal(-chord.y() / length, chord.x() / length);
  constexpr double kTwoPi = 2 * std::numbers::pi;

  // Of the two centres on the chord's bisector, the one whose arc in the
  // asked direction has the asked length (shorter or longer than half a turn).
  for (const double side : {1.0, -1.0}) {
    const QPointF centre = mid + normal * (h * side);
    const double a0 = std::atan2(from.y() - centre.y(), from.x() - centre.x());
    const double a1 = std::atan2(to.y() - centre.y(), to.x() - centre.x());
    // Angles grow clockwise on screen.
    double clockwise = std::fmod(a1 - a0, kTwoPi);
    if (clockwise < 0) clockwise += kTwoPi;
    const double sweep = turn == Turn::Clockwise ? clockwise : clockwise - kTwoPi;
    const bool isLarge = std::abs(sweep) > std::numbers::pi + 1e-9;
    const bool isHalf = std::abs(std::abs(sweep) - std::numbers::pi) <= 1e-9;
    if (isLarge != large && !isHalf) continue;
    // Qt counts degrees counter-clockwise on screen.
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    path.arcTo(box, -a0 * 180 / std::numbers::pi, -sweep * 180 / std::numbers::pi);
    return;
  }
}

}  // namespace vamsu::app
