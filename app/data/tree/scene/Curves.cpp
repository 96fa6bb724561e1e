#include "app/data/tree/scene/Curves.h"

#include <algorithm>
#include <array>

#include "app/data/tree/shape/TreeMath.h"

namespace vamsu::app::tree {

namespace {

// One coordinate of the timing curve from (0, 0) over (p1, p2) to (1, 1).
double bezier(double t, double p1, double p2) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

}  // namespace

double easeInOutSine(double x) {
  const double v = clamp01(x);
  if (v <= 0) return 0.0;
  if (v >= 1) return 1.0;
  // x(t) rises monotonically, so halving the interval finds the t of v; 60
  // halvings reach the last bit of a double on 0..1, the same on every machine.
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    if (bezier(mid, 0.445, 0.55) < v) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return bezier((lo + hi) / 2, 0.05, 0.95);
}

double swell(double x) {
  if (x <= 0) return 0.0;
  if (x >= 1) return 1.0;
  const double s = smooth(x);
  const double u = 1 - x;
  return s + 5 * s * s * s * s * u * u;
}

double stout(int depth, double t, double age) {
  if (age <= 0) return 1.0;
  const double c = smooth(age);
  static constexpr std::array<double, 4> kGain = {1.05, 0.62, 0.28, 0.1};
  if (depth != 0) return 1 + c * kGain[std::clamp(depth, 0, 3)];
  const double f0 = clamp01(1 - t / 0.22);
  const double f = f0 * f0;
  return (1 + 1.05 * c) * (1 + 0.6 * c * f);
}

double leafLength(double x) {
  const double u = x / 0.72;
  if (u <= 0) return 0.0;
  if (u >= 1) return 1.0;
  const double v = u - 1;
  return 1 + 0.9 * v * v + 1.9 * v * v * v;
}

double leafWidth(double x) {
  if (x >= 1) return 1.0;
  return 0.2 * std::min(leafLength(x), 1.0) + 0.8 * swell((x - 0.2) / 0.8);
}

}  // namespace vamsu::app::tree
