#pragma once

#include <cmath>
#include <numbers>

// Small numeric helpers shared by the tree shape code. A tree is rebuilt from
// its key on every machine and must come out bit for bit the same, so these
// helpers pin down the corner cases (signed zeros, ties) instead of leaving
// them to whichever library function happens to be used.
namespace vamsu::app::tree {

inline constexpr double kPi = std::numbers::pi;

struct Point {
  double x = 0.0;
  double y = 0.0;

  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
  friend bool operator==(Point a, Point b) = default;
};

// min and max with a defined answer for equal zeros: min prefers -0.0, max
// prefers +0.0, so the result never depends on the argument order.
inline double minOf(double a, double b) {
  if (a > b) return b;
  if (a < b) return a;
  if (std::isnan(a) || std::isnan(b)) return std::nan("");
  if (a == 0.0) return std::signbit(a) ? a : b;
  return a;
}

inline double maxOf(double a, double b) {
  if (a > b) return a;
  if (a < b) return b;
  if (std::isnan(a) || std::isnan(b)) return std::nan("");
  if (a == 0.0) return std::signbit(a) ? b : a;
  return a;
}

// Total order on doubles used by every sort: -0.0 sorts before +0.0.
inline int compareDoubles(double a, double b) {
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == 0.0 && b == 0.0) {
    const bool na = std::signbit(a);
    const bool nb = std::signbit(b);
    if (na != nb) return na ? -1 : 1;
  }
  return 0;
}

// Clamps with -0.0 below a zero bound counting as below it, so a clamped zero
// is always +0.0.
inline double clampTo(double x, double lo, double hi) {
  if (compareDoubles(x, lo) < 0) return lo;
  if (compareDoubles(x, hi) > 0) return hi;
  return x;
}

inline double clamp01(double x) { return clampTo(x, 0.0, 1.0); }

// The smoothstep s(x): 0 up to 0, 1 from 1, x·x·(3 − 2x) between.
inline double smooth(double x) {
  if (x <= 0) return 0.0;
  if (x >= 1) return 1.0;
  return x * x * (3 - 2 * x);
}

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Wraps an angle to [−π, π). The remainder is taken like a modulo that is
// never negative; a zero remainder is +0.
inline double turn(double a) {
  constexpr double twoPi = kPi * 2;
  double m = std::fmod(a + kPi, twoPi);
  if (m == 0.0) {
    m = 0.0;
  } else if (m < 0) {
    m += twoPi;
  }
  return m - kPi;
}

// The cubic Hermite weights on the unit interval. h01 is written as the exact
// negation of h00's cubic part so that h00·y + h01·y gives y back for a flat
// piece.
struct Hermite {
  double h00, h10, h01, h11;

  explicit Hermite(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    h00 = 2 * t3 - 3 * t2 + 1;
    h10 = t3 - 2 * t2 + t;
    h01 = -2 * t3 + 3 * t2;
    h11 = t3 - t2;
  }
};

// The ease-out-cubic timing curve E(t): the cubic Bézier from (0, 0) to
// (1, 1) with control points (0.215, 0.61) and (0.355, 1.0), y at x = t.
double easeOut(double t);

}  // namespace vamsu::app::tree
