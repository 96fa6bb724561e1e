/*
 * Measures a phase against a moment, as time left and as the share passed.
 */
#include "app/data/focusmodel/FocusPhase.h"

#include <algorithm>

namespace vamsu::app {

Duration FocusPhase::left(Moment t) const {
  if (!to) return Duration(0);
  return std::max(between(t, *to), Duration(0));
}

double FocusPhase::progress(Moment t) const {
  const std::int64_t s = std::max<std::int64_t>(wholeSeconds(between(from, t)), 0);
  // After 5400 seconds an open phase shows 1800 / 3600 = 0.5.
  if (!to) return double(s % 3600) / 3600.0;
  const std::int64_t length = wholeSeconds(between(from, *to));
  // An empty phase counts as full, which also avoids dividing by zero.
  if (length <= 0) return 1.0;
  return std::min(double(s) / double(length), 1.0);
}

}  // namespace vamsu::app
