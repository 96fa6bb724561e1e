/*
 * Turns a posed tree into a zoom factor. measure() collects the reach of branches and leaves,
 * fillOf() turns reach into magnification, fills() and fillSlopes() tabulate that over growth, and
 * fillAt() interpolates the table and multiplies in a factor for age. The tables are built on
 * first use and then kept, so the branches and leaves must be final before the first call; the age
 * factor is kept for one growth value at a time.
 */
#include "app/data/tree/shape/TreeShape.h"

#include <algorithm>

// How far a posed tree reaches and the magnification that makes it fill its
// box, tabulated over growth, corrected for age and smoothed so that the tree
// on screen never shrinks as it grows.
namespace vamsu::app::tree {
namespace {

// Entry i stands for growth (i / 40)², which puts more entries at young growth: entry 20 is growth
// 0.25, and fillAt() finds it again by the square root.
constexpr int kTable = 40;

// One backward pass: the magnified tree never gets smaller on screen as it
// grows.
void holdBack(std::vector<double>& fills, const std::vector<double>& heights, const std::vector<double>& areas) {
  // Runs from the end because each limit builds on the already lowered later entry. With heights
  // 0.5 and 0.6 and a later fill of 1.5, the earlier fill may be at most 1.8, as 1.8 · 0.5 = 1.5 ·
  // 0.6.
  for (int i = kTable - 1; i >= 0; --i) {
    const double r = minOf(heights[i + 1] / heights[i], std::sqrt(areas[i + 1] / areas[i]));
    fills[i] = minOf(fills[i], fills[i + 1] * r);
  }
}

// Harmonic-mean slopes: zero where the values turn.
double innerSlope(double before, double after) {
  // Slopes 1 and 3 give 1.5, nearer the smaller one; the test also keeps zero slopes out of the
  // divisions.
  if (before * after > 0) return 2 / (1 / before + 1 / after);
  return 0.0;
}

}  // namespace

Measure TreeShape::measure(double g, double age, bool film, std::optional<double> endG) const {
  // These floors keep the divisions in fillOf() and holdBack() away from zero.
  double height = 0.02;
  double halfWidth = 0.02;
  double area = 0.0;
  const Pose p = pose(g, age, endG);
  const std::vector<Bone>& bones = *p.bones;
  auto reachTo = [&](Point q) {
    if (q.y > height) height = q.y;
    if (std::fabs(q.x) > halfWidth) halfWidth = std::fabs(q.x);
  };
  auto point = [&](int i, double t) { return p.pointOf(i, t); };
  auto way = [&](int i) { return wayOf(bones[i]); };
  const double w = leafWidth();
  auto leaf = [&](Point at, double a, double len) {
    if (!(len > 0)) return;
    const Point u{std::cos(a), std::sin(a)};
    const Point n = Point{-std::sin(a), std::cos(a)} * (w * len / 2);
    reachTo(at + u * len);
    reachTo(at + u * (0.48 * len) + n);
    reachTo(at + u * (0.48 * len) - n);
  };

  for (std::size_t i = 0; i < branches.size(); ++i) {
    if (!(p.grown[i] > 0)) continue;
    reachTo(point(static_cast<int>(i), 1.0));
    reachTo(point(static_cast<int>(i), 0.5));
  }

  const double scale = leafScale(g);
  for (const Leaf& l : leaves) {
    double m = smooth((g - l.birth) / 0.015);
    if (endG && l.birth < *endG) {
      // A leaf born close to the end opens within the growth that is left, but only to the size it
      // has there without endG. Birth 0.494 and end 0.5 leave 0.006, so it stops at smooth(0.4) =
      // 0.352.
      const double o = *endG - l.birth;
      m = minOf(smooth(o / 0.015), smooth((g - l.birth) / minOf(o, 0.06)));
    }
    if (l.tip && !l.first && m > 0) m = 1;
    if (!(m > 0)) continue;
    const double grownShare = p.grown[l.branch];
    const bool shown = l.first ? (!film || grownShare > 0) : grownShare > 0;
    if (!shown) continue;
    const Place place = where(l, p.grown, point, way, turnAt(l.branch, age), g);
    double len = leafLen * l.size * scale * ownSize(l, grownShare, g) * m;
    if (l.fades) len = len * (1 - smooth((age - 0.05) / 0.5));
    leaf(place.point, place.angle, len);
    // Squared length stands in for leaf area; holdBack() uses only ratios, so a constant factor
    // would cancel.
    area += len * len;
  }

  if (age > 0) {
    for (const Leaf& l : elder) {
      const double m = smooth(clamp01((age - l.birth) / 0.12));
      if (!(m > 0)) continue;
      const double len = leafLen * l.size * m;
      leaf(point(l.branch, l.along), l.angle + turnAt(l.branch, age), len);
      area += len * len;
    }
  }

  if (film && p.grown[0] > 0) {
    // Room for the bud at the top.
    reachTo(point(0, 1.0) + Point{0, leafLen * 1.25 * smooth(p.grown[0] / 0.2)});
  }
  if (!film) {
    const double seeds = seedLeaves(g);
    if (seeds > 0 && p.grown[0] > 0) {
      const double goneShare = gone(g);
      for (const double sign : {1.0, -1.0}) {
        const double size = 1.25 * leafLen * seeds;
        const Point base = sunk(point(0, cotyledonAt(g)), size, smooth(goneShare));
        const double angle = sign * (cotyledonOpen(g) + cotyledonFold(g, goneShare)) + kPi / 2;
        leaf(base, angle, size);
      }
    }
  }
  return {area, minOf(halfWidth, 0.5), minOf(height, 1)};
}

Extent TreeShape::extentAt(double g, double age, bool film, std::optional<double> endG) const {
  const Measure m = measure(g, age, film, endG);
  return {m.halfWidth, m.height};
}

double fillOf(double halfWidth, double height) {
  double w = minOf(0.94 / height, 0.5 / halfWidth);
  // Both ends are eased into their limits, 4 and 1, without a kink. Height 0.235 asks for 4.0 and
  // gets 4 − 0.09 / 1.2 = 3.925; at 4.3 the curve reaches 4 with slope zero.
  if (w > 3.7) w = w >= 4.3 ? 4 : w - (w - 3.7) * (w - 3.7) / 1.2;
  if (w < 1.15) w = w <= 0.85 ? 1 : 1 + (w - 0.85) * (w - 0.85) / 0.6;
  return w;
}

const std::vector<double>& TreeShape::fills() const {
  if (!fills_.empty()) return fills_;
  std::vector<double> fills(kTable + 1);
  std::vector<double> heights(kTable + 1);
  std::vector<double> areas(kTable + 1);
  double H = 0.0;
  double W = 0.0;
  for (int i = 0; i <= kTable; ++i) {
    const double share = static_cast<double>(i) / kTable;
    const Measure m = measure(share * share);
    // Running maxima, so a momentary dip in reach can't raise the fill.
    H = maxOf(H, m.height);
    W = maxOf(W, m.halfWidth);
    fills[i] = fillOf(W, H);
    heights[i] = H;
    areas[i] = maxOf(m.area, 1e-9);
  }
  holdBack(fills, heights, areas);
  std::vector<double> logs(kTable + 1);
  for (int i = 0; i <= kTable; ++i) logs[i] = std::log(fills[i]);
  // Averages up to five neighbours in logs, reading the unsmoothed values throughout. An entry may
  // rise by about 3% at most, and the last two stay as they are.
  for (int j = 0; j <= kTable - 2; ++j) {
    const int lo = std::max(j - 2, 0);
    const int hi = j + 2;
    double sum = 0.0;
    for (int i = lo; i <= hi; ++i) sum += logs[i];
    const double mean = sum / (hi - lo + 1);
    fills[j] = std::exp(minOf(logs[j] + 0.03, mean));
  }
  // Smoothing can lift an entry above its limit again, so the pass is repeated.
  holdBack(fills, heights, areas);
  fills_ = std::move(fills);
  return fills_;
}

const std::vector<double>& TreeShape::fillSlopes() const {
  if (!fillSlopes_.empty()) return fillSlopes_;
  const std::vector<double>& f = fills();
  std::vector<double> d(kTable);
  for (int i = 0; i < kTable; ++i) d[i] = f[i + 1] - f[i];
  std::vector<double> slopes(kTable + 1);
  slopes[0] = d[0];
  slopes[kTable] = d[kTable - 1];
  for (int i = 1; i < kTable; ++i) slopes[i] = innerSlope(d[i - 1], d[i]);
  fillSlopes_ = std::move(slopes);
  return fillSlopes_;
}

double TreeShape::fillAt(double g, double age) const {
  const std::vector<double>& f = fills();
  const std::vector<double>& m = fillSlopes();
  const double u = std::sqrt(clamp01(g)) * kTable;
  // Capped so that growth 1 falls at t = 1 of the last interval instead of reading past the table.
  const int i = std::min(static_cast<int>(std::floor(u)), kTable - 1);
  const double t = u - i;
  const Hermite h(t);
  const double base = h.h00 * f[i] + h.h10 * m[i] + h.h01 * f[i + 1] + h.h11 * m[i + 1];
  if (age <= 0) return base;

  if (!ageFillG_ || *ageFillG_ != g) {
    const Extent e = extentAt(g);
    const double r = fillOf(e.halfWidth, e.height);
    std::vector<double> w(21);
    for (int k = 0; k <= 20; ++k) {
      const Measure at = measure(g, k / 20.0);
      w[k] = fillOf(at.halfWidth, at.height) / r;
    }
    // The end values decide whether the factor rises or falls with age; the backward pass then
    // flattens every step against that direction.
    if (w[20] >= w[0]) {
      for (int k = 19; k >= 0; --k) w[k] = minOf(w[k], w[k + 1]);
    } else {
      for (int k = 19; k >= 0; --k) w[k] = maxOf(w[k], w[k + 1]);
    }
    // The factor must start at 1 because age 0 returns the bare base. If a dip pulled w[0] down to
    // 0.9 with w[20] at 1.1, the stretch is 0.5 and a value of 1.0 becomes 1.05.
    if (w[0] != 1 && w[20] != w[0]) {
      // Linear map with w[0] → 1 and w[20] kept: the start is hit exactly by
      // the formula and the end is left as it was.
      const double w0 = w[0];
      const double w20 = w[20];
      const double stretch = (w20 - 1) / (w20 - w0);
      for (int k = 0; k < 20; ++k) w[k] = 1 + (w[k] - w0) * stretch;
    }
    ageFill_.clear();
    for (int k = 0; k <= 20; ++k) ageFill_.push_back({k / 20.0, w[k]});
    ageFillG_ = g;
  }
  return base * monotone(ageFill_, clamp01(age));
}

double monotone(const std::vector<Point>& points, double x) {
  const int n = static_cast<int>(points.size());
  if (x <= points.front().x) return points.front().y;
  if (x >= points.back().x) return points.back().y;
  std::vector<double> D(n - 1);
  for (int i = 0; i + 1 < n; ++i) D[i] = (points[i + 1].y - points[i].y) / (points[i + 1].x - points[i].x);
  std::vector<double> M(n);
  M[0] = D[0];
  M[n - 1] = D[n - 2];
  for (int i = 1; i + 1 < n; ++i) M[i] = innerSlope(D[i - 1], D[i]);
  for (int i = 0; i + 1 < n; ++i) {
    if (D[i] == 0) {
      M[i] = 0;
      M[i + 1] = 0;
    }
  }
  int i = 1;
  while (i < n - 1 && !(x <= points[i].x)) ++i;
  // Points need distinct, ascending x, or h is not positive. The slopes are per unit of x, hence
  // the factor h on the unit-interval weights.
  const double h = points[i].x - points[i - 1].x;
  const double t = (x - points[i - 1].x) / h;
  const Hermite w(t);
  return w.h00 * points[i - 1].y + w.h10 * h * M[i - 1] + w.h01 * points[i].y + w.h11 * h * M[i];
}

double zoom(const TreeShape& shape, double g, double power, double age) {
  // Power 1 applies the full fill and 0.5 its square root, so a fill of 4 zooms by 2; power 0
  // needs no table.
  if (power == 0) return 1.0;
  return std::pow(shape.fillAt(g, age), power);
}

}  // namespace vamsu::app::tree
