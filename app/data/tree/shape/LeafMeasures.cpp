/*
 * Measures how far lens-shaped leaves overlap or crowd one another, and files leaf centres in
 * coarse cells so that a search can stay near a point. cover samples the smaller leaf against the
 * larger, and gap weighs the uncovered share against an allowance; onLeaf and apart work from
 * scaled distances alone. cellOf files and neighbourhood finds, so both have to keep the same
 * clamping and numbering.
 */
#include "app/data/tree/shape/LeafMeasures.h"

namespace vamsu::app::tree {
namespace {

struct Sample {
  double along;
  double across;
};

// The centre has to stay first: a tiny leaf is tested by that entry alone.
constexpr Sample kBlade[] = {{0, 0},       {-0.3, 0},     {0.3, 0},     {0, -0.6},   {0, 0.6},
                             {-0.18, -0.5}, {-0.18, 0.5}, {0.18, -0.5}, {0.18, 0.5}};

// Floors rather than truncates, so −0.2 falls in cell −1 and not 0. The negated test also sends
// NaN to lo before the cast.
int clampedFloor(double v, int lo, int hi) {
  const double f = std::floor(v);
  if (!(f >= lo)) return lo;
  if (f > hi) return hi;
  return static_cast<int>(f);
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

double onLeaf(Point point, const Footprint& leaf, double k) {
  const Point d = point - leaf.centre;
  const double c = std::cos(leaf.angle);
  const double s = std::sin(leaf.angle);
  const double u = (d.x * c + d.y * s) / (leaf.length / 2);
  const double v = (d.y * c - d.x * s) / (leaf.length * k / 2);
  return std::sqrt(u * u + v * v);
}

double cover(const Spot& a, const Spot& b, bool small, double k) {
  const bool bSmaller = b.size < a.size;
  const Spot& S = bSmaller ? b : a;
  const Spot& L = bSmaller ? a : b;
  const bool tiny = small && S.size < L.size * 0.34;
  const int count = tiny ? 1 : 9;
  const double t = tiny ? 0.85 : 1.1;
  // Sample offsets are scaled as along × S.size and across × (k × S.size ÷ 2).
  const double acrossScale = k * S.size / 2;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const double along = kBlade[i].along * S.size;
    const double across = kBlade[i].across * acrossScale;
    const double x = ((S.cos * along) + (S.x - L.x)) - S.sin * across;
    const double y = ((along * S.sin) + (S.y - L.y)) + across * S.cos;
    const double p = (x * L.cos + y * L.sin) * (2 / L.size);
    const double q = (y * L.cos - x * L.sin) * (2 / (L.size * k));
    // p and q reach 1 at the tip and at half the width, so p² + |q| = 1 is the lens outline.
    const double m = p * p + std::fabs(q);
    if (m >= t) continue;
    if (m <= t - 0.3) {
      sum += 1;
    } else {
      // Soft edge: with t = 1.1 a sample counts fully up to m = 0.8, half at 0.95 and not at all
      // from 1.1.
      sum += (t - m) / 0.3;
    }
  }
  return sum / count;
}

double gap(const Spot& a, const Spot& b, double x, double k) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double reach = (b.size + a.size) * 0.55;
  if (dx * dx + dy * dy >= reach * reach) return 9;
  // x has to stay below 1. A cover of 0.2 gives 0.8 ÷ 0.95 = 0.84 for x = 0.05, but 0.8 ÷ 0.67 =
  // 1.19 for x = 0.33.
  return (1 - cover(a, b, x > 0.2, k)) / (1 - x);
}

double apart(Point c1, double a1, double s1, Point c2, double a2, double s2, double k) {
  const double lo = minOf(s1, s2);
  const double hi = maxOf(maxOf(s1, s2), 1e-9);
  const double mean = (s1 + s2) / 2;
  const Point d = c2 - c1;
  const double cos1 = std::cos(a1);
  const double sin1 = std::sin(a1);
  const double cos2 = std::cos(a2);
  const double sin2 = std::sin(a2);
  const double u1 = (d.x * cos1 + d.y * sin1) / mean;
  const double w1 = (cos1 * d.y - sin1 * d.x) / (k * mean);
  const double u2 = (d.x * cos2 + d.y * sin2) / mean;
  const double w2 = (cos2 * d.y - sin2 * d.x) / (k * mean);
  return ((std::sqrt(u1 * u1 + w1 * w1) + std::sqrt(u2 * u2 + w2 * w2)) / 2) / ((1 - lo / hi) * 0.4 + 1);
}

int LeafGrid::cellOf(Point p, double leafLen) {
  const int col = clampedFloor(p.x / leafLen, -10, 10);
  const int row = clampedFloor(p.y / leafLen, -2, 19);
  // The 222 makes the numbers start at 0: column −10, row −2 gives −220 − 2 + 222 = 0, and column
  // 10, row 19 gives 461.
  return col * 22 + row + 222;
}

std::array<int, 9> LeafGrid::neighbourhood(Point p, double leafLen) {
  const int col = clampedFloor(p.x / leafLen, -10, 10);
  const int row = clampedFloor(p.y / leafLen, -2, 19);
  std::array<int, 9> cells{};
  int n = 0;
  for (int dc = -1; dc <= 1; ++dc) {
    const int c = clampInt(col + dc, -10, 10);
    for (int dr = -1; dr <= 1; ++dr) {
      const int r = clampInt(row + dr, -2, 19);
      cells[n++] = c * 22 + r + 222;
    }
  }
  return cells;
}

}  // namespace vamsu::app::tree
