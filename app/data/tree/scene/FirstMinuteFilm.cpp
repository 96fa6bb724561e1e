/*
 * Maps the seconds of a session's first minute to the seed's fall and to the share of the growth
 * film shown. Seconds from firstSecondsOf can pass through firstMinuteStage, whose stage the other
 * two curves take.
 */
#include "app/data/tree/scene/FirstMinuteFilm.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

double firstMinuteStage(bool still, double seconds) {
  if (seconds >= 60) return 60;
  if (still) {
    static constexpr std::array<double, 4> kStages = {2.4, 18, 31, 47};
    // Still mode holds one pose per quarter minute: 20 s falls in the second and gives 18.
    const double quarter = std::floor(std::max(seconds, 0.0) / 60 * 4);
    return kStages[static_cast<std::size_t>(std::min(quarter, 3.0))];
  }
  if (std::isnan(seconds)) return seconds;
  return std::max(seconds, 0.0);
}

double firstMinuteFall(double stage) {
  const double u = 1 - clamp01(stage / 2.4);
  return u * u;
}

double firstReveal(const TreeShape& shape, const TreeState& after, double stage) {
  if (stage >= 60) return 1.0;
  const auto plan = shape.lifeAt(shown(after.growth), after.age);
  const double p = plan->sprout;
  const double f = plan->straightFrom;
  const double t = plan->straightTo;
  const double d = plan->duration;
  // Film time rests at 0.5 until stage 2.4, when the fall ends, and reaches the plan's full
  // duration at 60.
  const std::vector<Point> points = {
      {0, 0.5}, {2.4, 0.5}, {9, std::max(0.5, p)}, {24, std::max(p, f)}, {34, std::max(f, t)}, {60, d}};
  return clamp01(monotone(points, stage) / d);
}

double firstSecondsOf(const std::optional<FirstMinute>& first, bool moves, double base, double at,
                      double now) {
  if (!first) return 0;
  // Runs at most 1.5 s past base: base 10 read 4 s ago gives 11.5.
  const double e = moves && first->moving ? std::clamp(now - at, 0.0, 1.5) : 0.0;
  return std::clamp(base + e, 0.0, 60.0);
}

}  // namespace vamsu::app::tree
