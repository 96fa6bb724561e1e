#include "app/data/tree/shape/TreeRecords.h"

namespace vamsu::app::tree {

Point Bone::pointAt(double t) const {
  const double r = 1 - t;
  const double a = r * r;
  const double b = r * 2 * t;
  const double c = t * t;
  Point p{from.x * a + via.x * b + to.x * c, from.y * a + via.y * b + to.y * c};
  if (bow != 0.0) {
    const Point d = to - from;
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0) {
      // The four factors are taken in this fixed order: bow · sin(π t), then
      // · sin(2.2 π t + wave), and the unit normal last.
      const double w = bow * std::sin(kPi * t) * std::sin(2.2 * kPi * t + wave);
      p = p + Point{-d.y / length, d.x / length} * w;
    }
  }
  return p;
}

double Bone::dir() const { return std::atan2(to.y - from.y, to.x - from.x); }

double Bone::chord() const {
  const Point d = to - from;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace vamsu::app::tree
