#include "app/data/focusmodel/HoursTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {

ActivityHours activityHours(std::int64_t minutes, std::optional<double> weeklyGoal, bool week) {
  ActivityHours hours;
  // fmtMinutes takes an int; ten years of focus stay far below its range.
  const int shown = static_cast<int>(std::clamp<std::int64_t>(minutes, 0, std::numeric_limits<int>::max()));
  hours.value = shown > 0 ? fmtMinutes(shown) : tr4("0 u", "0 h", "0 h", "0 Std.");
  // A stored goal is at most 80 hours; anything not a finite number is none.
  if (week && weeklyGoal && std::isfinite(*weeklyGoal) && *weeklyGoal > 0 && *weeklyGoal < 1e6) {
    hours.goal = std::llround(*weeklyGoal * 60);
  }
  if (hours.goal <= 0) {
    hours.goal = 0;
    return hours;
  }
  hours.value += tr4(" van ", " of ", " sur ", " von ") + fmtNum(*weeklyGoal) + tr4(" u", " h", " h", " Std.");
  hours.share = std::clamp(double(shown) / double(hours.goal), 0.0, 1.0);
  return hours;
}

}  // namespace vamsu::app
