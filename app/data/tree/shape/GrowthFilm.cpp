/*
 * Works out a tree's life film in two stages. The LifePlan constructor fits the growth clock into
 * a number of seconds, places sprouting, straightening and leaf openings on it, samples 241
 * moments and derives a camera track from them. A Life then sends its time through warp, pace and
 * growthOfClock to get growth and age, and its other methods turn the plan's times into progress
 * values. timeOfClock runs the same chain backwards, so a change in one direction must be matched
 * in the other. The plan is read while it is still being built, so the order of its assignments
 * matters.
 */
#include "app/data/tree/shape/GrowthFilm.h"

#include <algorithm>
#include <limits>

namespace vamsu::app::tree {
namespace {

// 40 bisection steps of a rising curve over lo..hi: the upper bound moves
// down when the target lies at or below the curve's midpoint value. The
// result is the midpoint of the last interval.
template <class Curve>
double bisect(double target, double lo, double hi, Curve curve) {
  // 40 halvings shrink an interval of length 1 below 1e-12; the curve must not fall anywhere
  // inside it.
  for (int i = 0; i < 40; ++i) {
    const double mid = (lo + hi) / 2;
    if (target <= curve(mid)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return (lo + hi) / 2;
}

}  // namespace

// --- Curves ---------------------------------------------------------------------

double tanhOf(double x) {
  const double sign = x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
  const double e = std::exp(-2 * std::fabs(x));
  return sign * (1 - e) / (1 + e);
}

double clockOf(double x) {
  if (x <= 0) return 0.0;
  // The last tanh cancels the other at x = 0, so the curve starts at 0; it reaches about 2.5 at x
  // = 1. Where it is steep, at the start and near 0.27, growth uses more clock and so runs slower.
  return 1.85 * x + 0.45 * (1 - std::exp(-x / 0.15)) + 0.1 * (tanhOf((x - 0.27) / 0.07) + tanhOf(0.27 / 0.07));
}

double growthOfClock(double c) {
  if (c <= 0) return 0.0;
  if (c >= clockOf(1)) return 1.0;
  return bisect(c, 0.0, 1.0, clockOf);
}

double pace(double w) {
  if (w <= 0) return 0.0;
  if (w >= 1) return 1.0;
  // The slope is 0.9 at the start, stays positive and reaches 0 at w = 1, so growth eases to a
  // stop and lifePaceAt can invert the curve by bisection.
  return ((1.2 - 1.1 * w) * w + 0.9) * w;
}

double lifePaceAt(double x) {
  if (x <= 0) return 0.0;
  if (x >= 1) return 1.0;
  return bisect(x, 0.0, 1.0, pace);
}

double youngOf(double g) { return 1 - smooth((g - 0.2) / 0.12); }

double shownGrown(double x) { return 0.08 + 0.92 * std::pow(x, 0.75); }

double shownYoungEnd() {
  static const double value = shownGrown(0.07);
  return value;
}

double youngSlopeEnd() {
  static const double value = (shownYoungEnd() - 0.04) * 10 / (std::log(11.0) * 11) / 0.07;
  return value;
}

double shown(double x) {
  if (x <= 0) return 0.0;
  if (x >= 0.2) return shownGrown(x);
  if (x >= 0.07) {
    const double u = (x - 0.07) / 0.13;
    const Hermite h(u);
    // Slopes are multiplied by the width 0.13 because the Hermite runs over 0..1. 0.69 · 0.2^-0.25
    // is shownGrown's own slope at 0.2, so the join there has no kink.
    return h.h00 * shownYoungEnd() + h.h10 * 0.13 * youngSlopeEnd() / 1.6428571428571428 +
           h.h01 * shownGrown(0.2) + h.h11 * 0.13 * 0.69 * std::pow(0.2, -0.25);
  }
  // A small extra swell between 0.07/600 and 0.0035.
  double b = 0.0;
  const double q = std::log(x / (0.07 / 600)) / std::log(30.0);
  if (q > 0 && q < 1) {
    const double s = std::sin(kPi * q);
    b = 0.01 * (s * s);
  }
  return (shownYoungEnd() - 0.04) * std::log(10 * x / 0.07 + 1) / std::log(11.0) + 0.04 + b;
}

// --- Plan -----------------------------------------------------------------------

double LifePlan::seedSecondsOf(double g) { return 0.32 + (0.70 - 0.32) * youngOf(g); }

double LifePlan::durationOf(double g, double age) {
  double clock = seedSecondsOf(g) + clockOf(g);
  if (age > 0) clock = clock + 0.2 * age;
  // A grown tree takes its clock time, a young one is held to the minimum: at age 0, g = 1 gives
  // about 3.0 s, while g = 0.1 needs only 1.3 s and gets 3.8 s.
  return maxOf(1.8 + (3.8 - 1.8) * youngOf(g), clock + 0.2);
}

LifePlan::LifePlan(const TreeShape& treeShape, double growth, double ageEnd)
    : shape(&treeShape), g(growth), age(ageEnd) {
  full = clockOf(g);
  end = age > 0 ? full + 0.2 * age : full;
  duration = durationOf(g, age);
  young = youngOf(g);
  const double seed = seedSecondsOf(g);

  // Seconds per clock unit, chosen to leave 0.2 s after growing ends. For g = 0.1 at age 0 that is
  // 2.9 / 0.405, about 7.2, and growEnd becomes 3.6 of 3.8 s.
  stretch = end > 0 ? maxOf((duration - seed - 0.2) / end, 1) : 1;
  slow = minOf(stretch, 2);
  seedClock = seed / stretch;
  growEnd = stretch * (end + seedClock);
  // The time at which the clock in Life passes 0: the seed's share is used up and growth begins.
  sprout = lifePaceAt(seedClock / (end + seedClock)) * growEnd;

  const double F = shape->firstTwig();
  // The knot is still unset, so this is the first twig's time under the plain warp.
  double h = timeOfGrowth(minOf(g, F));
  double o = maxOf(growEnd - 0.15, h);
  const double d = smooth((g - F) / 0.1);
  // Sprouting may last almost to the end of growing while g is at the first twig, and shrinks
  // toward the twig's time as g goes 0.1 beyond it. Young trees keep 1.9 s · young where the film
  // is long enough.
  const double q = maxOf((o - h) * (1 - d) + h, 1.9 * young + sprout);
  o = maxOf(minOf(o, q) - sprout, 0);  // the length of the sprouting phase
  const double v = 0.7 * o;

  // The twig would come before the stem is straight, so it is delayed by young² of the gap: all of
  // it at young 1, a quarter at 0.5. Once the knot is set, timeOfClock follows it.
  if (g > F && young > 0 && o > 0 && h < sprout + v) {
    // The first twig, which would come at the knot's value, comes at h.
    h = h + (sprout + v - h) * (young * young);
    knot = makeKnot(h, lifePaceAt((clockOf(F) + seedClock) / (seedClock + end)) * growEnd);
  }

  // Shortens the hooked phase so that straightTo never passes h, the first twig's time.
  const double w = minOf((h - sprout) / maxOf(v, 0.01), 1);
  straightFrom = sprout + 0.28 * o * w;
  straightTo = sprout + v * w;
  openFrom = sprout + 0.56 * o;
  openTo = sprout + o;
  hookIn = maxOf(0.16 * o * w, 0.05);

  // On young trees no leaf opens before the seed leaves are half open.
  const double floor = young > 0 ? (openFrom + openTo) / 2 : 0.0;
  leafStart.reserve(shape->leaves.size());
  for (const Leaf& leaf : shape->leaves) {
    // A birth beyond g is pulled back to g, so that leaf starts when growth reaches its final
    // value.
    leafStart.push_back(maxOf(timeOfClock(clockOf(minOf(leaf.birth, g))), floor));
  }

  goneAt = timeOfGrowth(0.131);
  goneSpan = minOf(maxOf(timeOfGrowth(0.151) - goneAt, 0.55), maxOf(duration - 0.2 - goneAt, 0.05));

  std::vector<Life> samples;
  samples.reserve(kSteps + 1);
  // These samples point at a plan whose camera is still empty, so their zoom must not be called
  // yet.
  for (int k = 0; k <= kSteps; ++k) samples.emplace_back(*this, duration * k / kSteps);

  elderStart.reserve(shape->elder.size());
  for (const Leaf& leaf : shape->elder) {
    const double H = leaf.birth;
    if (age <= H) {
      elderStart.push_back(duration);
      continue;
    }
    int i = -1;
    for (int k = 0; k <= kSteps; ++k) {
      if (samples[k].age() > H) {
        i = k;
        break;
      }
    }
    // Starts one sample before the age passes the birth. The last sample has the full age, so an
    // index is always found here.
    elderStart.push_back(duration * std::max(i - 1, 0) / kSteps);
  }

  // Camera: the screen height grows smoothly from 30 % to 100 % of the final
  // one, never above what fits from a sample on, never falling, and the zoom
  // never drops by more than e^2.4 per film second.
  const double zEnd = zoom(*shape, g, 1, age);
  std::vector<double> L(kSteps + 1);
  std::vector<double> H(kSteps + 1);
  for (int k = 0; k <= kSteps; ++k) {
    const Life& s = samples[k];
    const Measure m = shape->measure(s.g(), s.age(), true, g);
    const double top = topOf(s, m.height);
    L[k] = std::log(top);
    // The zoom that keeps the top within 0.94 and the half width within 0.5, but not below the
    // final zoom nor above 5. In logarithms, screen height minus L is the zoom.
    const double fit = minOf(maxOf(minOf(0.94 / top, 0.5 / m.halfWidth), zEnd), 5);
    H[k] = std::log(top * fit);
  }
  std::vector<double> S(kSteps + 1);
  S[kSteps] = H[kSteps];
  // Each limit is lowered to the smallest later one, so a height that follows S never has to fall.
  for (int k = kSteps - 1; k >= 0; --k) S[k] = minOf(H[k], S[k + 1]);
  std::vector<double> W(kSteps + 1);
  for (int k = 0; k <= kSteps; ++k) {
    const double u = clamp01(k / static_cast<double>(kSteps));
    const double wanted = L[kSteps] + std::log(zEnd) + std::log(0.3 + 0.7 * (1.5 * u - 0.5 * (u * u * u)));
    W[k] = minOf(S[k], wanted) - L[k];
  }
  // 0.15 s on either side, for example 10 samples in a 3.8 s film.
  const int n = static_cast<int>(std::ceil(0.15 / duration * kSteps));
  camera.assign(kSteps + 1, 0.0);
  double P = -std::numeric_limits<double>::infinity();
  for (int k = 0; k <= kSteps; ++k) {
    const int lo = std::max(k - n, 0);
    const int hi = std::min(k + n, kSteps);
    double sum = 0.0;
    for (int j = lo; j <= hi; ++j) sum += W[j];
    const double avg = sum / (hi - lo + 1);
    const double N = maxOf(avg + L[k], P);
    // P is a running maximum; as S never falls, capping by it cannot make P drop.
    P = minOf(S[k], N);
    camera[k] = P - L[k];
  }
  for (int k = kSteps - 1; k >= 0; --k) {
    // Runs backwards because lowering one sample tightens the one before it. In a 3.8 s film the
    // log zoom may drop by 0.038 per step; if the log of the top grows by 0.05, the log screen
    // height must rise by the other 0.012.
    const double D = maxOf(L[k + 1] - L[k] - duration * 2.4 / kSteps, 0);
    camera[k] = minOf(camera[k] + L[k], camera[k + 1] + L[k + 1] - D) - L[k];
  }
}

// The Life points at this plan and must not outlive it.
Life LifePlan::at(double x) const { return Life(*this, clamp01(x) * duration); }

double LifePlan::timeOfClock(double c) const {
  const double x = (c + seedClock) / (seedClock + end);
  if (x >= 1) return growEnd;
  return unwarp(lifePaceAt(x) * growEnd);
}

double LifePlan::timeOfGrowth(double x) const { return timeOfClock(clockOf(minOf(x, g))); }

WarpKnot LifePlan::makeKnot(double time, double value) const {
  // a and b are the mean slopes before and after the knot. No slope exceeds three times the mean
  // of its piece, which keeps both cubics rising, as unwarp's bisection needs. 2 · young + 1 and 1
  // are the end slopes of the plain warp.
  const double a = (value - sprout) / (time - sprout);
  const double b = (growEnd - value) / (growEnd - time);
  WarpKnot k;
  k.time = time;
  k.value = value;
  k.slopeIn = minOf(2 * young + 1, 3 * a);
  k.slopeMid = 2 * a * b / (a + b);
  k.slopeOut = minOf(3 * b, 1);
  return k;
}

// The early growth after sprouting runs faster on young trees.
double LifePlan::warp(double t) const {
  if (young <= 0 || t <= sprout || t >= growEnd) return t;
  if (!knot) {
    const double u = (t - sprout) / (growEnd - sprout);
    // With young 1, u = 0.25 gives 0.53, so the early part is hurried while both ends stay fixed.
    return sprout + (growEnd - sprout) * (u + 2 * young * u * ((1 - u) * (1 - u)));
  }
  const WarpKnot& k = *knot;
  if (t <= k.time) {
    const double len = k.time - sprout;
    const Hermite h((t - sprout) / len);
    return h.h00 * sprout + h.h10 * (len * k.slopeIn) + h.h01 * k.value + h.h11 * (len * k.slopeMid);
  }
  const double len = growEnd - k.time;
  const Hermite h((t - k.time) / len);
  return h.h00 * k.value + h.h10 * (len * k.slopeMid) + h.h01 * growEnd + h.h11 * (len * k.slopeOut);
}

double LifePlan::unwarp(double x) const {
  if (young <= 0 || x <= sprout || x >= growEnd) return x;
  return bisect(x, sprout, growEnd, [this](double t) { return warp(t); });
}

double LifePlan::topOf(const Life& life, double height) const {
  const double a = life.hook() * 2.45;  // radians of bend
  if (a <= 0) return height;
  // Only the upper piece bends: what has grown, up to 42 % of the chord scaled by its growth at
  // 0.11. An arc of length e and angle a has radius e / a, and beyond 90° its highest point stays
  // one radius up. The 0.02 floor keeps the constructor's logarithm finite.
  const double Lb = (*shape->bonesAt(life.age()))[0].chord();
  const double e1 = shape->grown(0, life.g(), g) * Lb;
  const double cap = Lb * 0.42 * shape->grown(0, minOf(g, 0.11), g);
  const double e = minOf(e1, cap);
  if (e <= 0) return height;
  // The top piece of length e is bent into an arc.
  return maxOf(height - e + (e / a) * (a >= kPi / 2 ? 1.0 : std::sin(a)), 0.02);
}

// --- One moment -------------------------------------------------------------------

Life::Life(const LifePlan& plan, double t) : plan_(&plan), t_(t) {
  const double w = plan.warp(t) / plan.growEnd;
  if (w >= 1) {
    g_ = plan.g;
    age_ = plan.age;
    return;
  }
  // Negative until the seed's share is spent, which growthOfClock maps to 0.
  const double c = -plan.seedClock + (plan.seedClock + plan.end) * pace(w);
  if (plan.age > 0) {
    const double e = minOf(0.2 * plan.age, 0.15);
    double f = c;
    if (c >= plan.full + e) {
      f = plan.full;
    } else if (c > plan.full - e) {
      const double over = c - plan.full + e;
      // Bends the clock from slope 1 to 0 across full ± e, so growth stops gently while ageing
      // goes on: with e = 0.15, f is full - 0.0375 at c = full.
      f = c - over * over / (4 * e);
    }
    g_ = f >= plan.full ? plan.g : minOf(plan.g, growthOfClock(f));
    // Ageing starts 0.6 clock units before growing ends and finishes at `end`.
    const double r = clamp01((c - (plan.full - 0.6)) / (0.2 * plan.age + 0.6));
    age_ = plan.age * (r * r) * (2 - r);
  } else {
    g_ = c >= plan.full ? plan.g : minOf(plan.g, growthOfClock(c));
    age_ = 0.0;
  }
}

double Life::open(double start, double seconds) const {
  const LifePlan& p = *plan_;
  // Cut short so that it finishes with the film; a start at or past the end turns it into a jump.
  const double b = minOf(seconds * p.slow, p.duration - start);
  if (b > 0) return clamp01((t_ - start) / b);
  return t_ >= start ? 1.0 : 0.0;
}

double Life::soil() const {
  const double k = clampTo(plan_->sprout + 0.2, 0.35, 1);
  return smooth((t_ - 0.15 * k) / (0.85 * k));
}

double Life::seedIn() const { return smooth((t_ - 0.05) / 0.45); }

double Life::seed() const {
  if (plan_->sprout <= 0) return 1.0;
  return clamp01(t_ / plan_->sprout);
}

double Life::crack() const { return plan_->young * smooth((t_ - (plan_->sprout - 0.4)) / 0.4); }

double Life::opening() const {
  const LifePlan& p = *plan_;
  if (p.openTo > p.openFrom) return clamp01((t_ - p.openFrom) / (p.openTo - p.openFrom));
  return t_ >= p.openFrom ? 1.0 : 0.0;
}

double Life::oldSeedLeaves() const {
  const LifePlan& p = *plan_;
  const double b = p.g >= 0.2 ? 0.85 : maxOf((p.duration - p.sprout) / p.slow - 0.3, 0.85);
  return open(p.sprout, b);
}

// Blends two schedules by young: a follows oldSeedLeaves for grown trees, c the opening phase of
// young ones. At young 1 the first has no weight and is skipped; closed and seedLeaves work alike.
double Life::husk() const {
  const double young = plan_->young;
  const double a = young >= 1 ? 0.0 : smooth((oldSeedLeaves() - 0.22) / 0.28);
  const double c = smooth((opening() - 0.05) / 0.35);
  return a + (c - a) * young;
}

double Life::seedShown() const {
  const LifePlan& p = *plan_;
  double f = smooth(t_ / 0.12) * (1 - p.young) + seedIn() * p.young;
  f = minOf(f, clamp01((p.duration - t_) / (0.3 * p.slow)));
  return f * (1 - husk());
}

double Life::pulled() const {
  const LifePlan& p = *plan_;
  return smooth((t_ - p.straightFrom) / maxOf(p.openFrom - p.straightFrom + 0.2, 0.05));
}

double Life::hook() const {
  const LifePlan& p = *plan_;
  if (p.young <= 0) return 0.0;
  // Bends in over hookIn seconds after sprouting and is straight again at straightTo.
  return p.young * smooth((t_ - p.sprout) / p.hookIn) *
         (1 - smooth((t_ - p.straightFrom) / maxOf(p.straightTo - p.straightFrom, 0.01)));
}

double Life::closed() const {
  const double young = plan_->young;
  const double a = young >= 1 ? 0.0 : (1 - smooth(oldSeedLeaves())) * 0.8;
  return a + ((1 - smooth(opening())) * 0.92 - a) * young;
}

double Life::seedLeafSize() const { return 1 - 0.6 * plan_->young * (1 - smooth(opening())); }

double Life::seedLeaves() const {
  const LifePlan& p = *plan_;
  const double o = p.young >= 1 ? 0.0 : oldSeedLeaves();
  if (p.young <= 0) return o;
  const double early = 0.3 * smooth((t_ - p.sprout) / maxOf((p.openTo - p.sprout) * 0.25, 0.05));
  return o + (early + 0.7 * opening() - o) * p.young;
}

double Life::gone() const {
  const LifePlan& p = *plan_;
  if (p.g >= 0.151) return clamp01((t_ - p.goneAt) / p.goneSpan);
  return tree::gone(g_);
}

double Life::leaf(int i) const { return open(plan_->leafStart[i], 0.34); }

double Life::flower(int i) const {
  const LifePlan& p = *plan_;
  // 0.255 is three quarters of a leaf's 0.34, so the blossom starts before its leaf is fully open.
  // The cap leaves room for the full 0.5 · slow seconds.
  return open(minOf(p.leafStart[i] + 0.255 * p.slow, p.duration - 0.5 * p.slow), 0.5);
}

double Life::soon(int i, double x) const {
  const LifePlan& p = *plan_;
  // Items follow each other by 0.07 · slow seconds, none before half of the growing time unless
  // the cap below pulls it forward.
  double b = maxOf(p.timeOfGrowth(x), 0.5 * p.growEnd) + (0.07 * i + 0.06) * p.slow;
  if (p.young > 0) b = maxOf(b, p.sprout + (p.openFrom + 0.35 * (p.openTo - p.openFrom) - p.sprout) * p.young);
  b = minOf(b, p.duration - 0.65 * p.slow);
  return open(b, 0.65);
}

double Life::zoom(const TreeShape& shape, double power) const {
  const LifePlan& p = *plan_;
  const double k = clampTo(t_ / p.duration * LifePlan::kSteps, 0, LifePlan::kSteps);
  // Capped so that i + 1 stays in range: at k = 240, i is 239 and the fraction 1.
  const int i = std::min(static_cast<int>(std::floor(k)), LifePlan::kSteps - 1);
  const double c = p.camera[i] + (p.camera[i + 1] - p.camera[i]) * (k - i);
  const double z = std::log(tree::zoom(shape, g_, 1, age_));
  // In the last 0.3 · slow seconds the camera blends into the steady zoom.
  const double l = smooth((t_ - (p.duration - 0.3 * p.slow)) / (0.3 * p.slow));
  return std::exp(power * (c + (z - c) * l));
}

// --- The shape's film cache -----------------------------------------------------

std::shared_ptr<const LifePlan> TreeShape::lifeAt(double g, double age) const {
  // One plan is kept and matched by exact equality, so the frames of one film share it. It points
  // back at this shape and may be used only while the shape lives.
  if (plan_ && plan_->g == g && plan_->age == age) return plan_;
  plan_ = std::make_shared<const LifePlan>(*this, g, age);
  return plan_;
}

}  // namespace vamsu::app::tree
