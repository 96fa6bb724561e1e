/*
 * Flattens a growth state into doubles and blends two of them field by field; growth passes
 * through the display curve first, so a blend is linear in the size that is drawn.
 */
#include "app/data/tree/scene/Look.h"

#include "app/data/tree/shape/GrowthFilm.h"

namespace vamsu::app::tree {

Look Look::of(const TreeState& s) {
  // The flags become 0 or 1, so a transition can pass through 0.5.
  return {tree::shown(s.growth), s.fresh, static_cast<double>(s.weeksMet), s.weekMet ? 1.0 : 0.0,
          s.emptyPlot() ? 1.0 : 0.0, s.age};
}

Look Look::lerp(const Look& a, const Look& b, double t) {
  const auto f = [t](double x, double y) { return x + (y - x) * t; };
  return {f(a.shown, b.shown), f(a.fresh, b.fresh), f(a.weeksMet, b.weeksMet),
          f(a.weekMet, b.weekMet), f(a.empty, b.empty), f(a.age, b.age)};
}

Look Look::withFresh(double x) const {
  if (x == fresh) return *this;
  Look copy = *this;
  copy.fresh = x;
  return copy;
}

}  // namespace vamsu::app::tree
