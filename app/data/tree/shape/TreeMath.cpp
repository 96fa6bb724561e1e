#include "app/data/tree/shape/TreeMath.h"

namespace vamsu::app::tree {
namespace {

constexpr double kX1 = 0.215;
constexpr double kY1 = 0.61;
constexpr double kX2 = 0.355;
constexpr double kY2 = 1.0;

// One coordinate of the Bézier at parameter s, from its two inner control
// values (the ends are 0 and 1).
double bezier(double c1, double c2, double s) {
  const double r = 1 - s;
  return 3 * c1 * r * r * s + 3 * c2 * r * s * s + s * s * s;
}

double bezierSlope(double c1, double c2, double s) {
  const double r = 1 - s;
  return 3 * c1 * r * r + 6 * (c2 - c1) * r * s + 3 * (1 - c2) * s * s;
}

}  // namespace

// x(s) rises with a slope between about 0.6 and 2 everywhere on 0..1, so
// Newton's method from s = t settles to the last bit within a handful of
// steps. The solve is fixed at eight steps at most, stopping early only on an
// exact hit, so every machine takes the same path to the same s; a step that
// would leave 0..1 is cut back to the bound.
double easeOut(double t) {
  if (t <= 0) return 0.0;
  if (t >= 1) return 1.0;
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(kX1, kX2, s) - t;
    if (err == 0.0) break;
    s = clamp01(s - err / bezierSlope(kX1, kX2, s));
  }
  return bezier(kY1, kY2, s);
}

}  // namespace vamsu::app::tree
