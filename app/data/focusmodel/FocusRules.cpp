/*
 * Small stateless rules for session lengths, limits and day cuts, which take their moments from
 * the caller.
 */
#include "app/data/focusmodel/FocusRules.h"

#include <algorithm>
#include <cmath>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {

int focusPauseFor(std::int64_t block) {
  if (block < 1) return 0;
  const double fives = std::round(double(block) / 25.0);
  // A block of 50 gives 10; 90 rounds to four fives and is cut to 15; 10 rounds to none and is
  // raised to 5.
  return int(std::clamp(5.0 * fives, 5.0, 15.0));
}

bool focusAsleep(const FocusSession& session, Moment at) {
  // A session without a beat is never asleep.
  return session.device == QStringLiteral("mac") && session.beat &&
         between(*session.beat, at) > Duration(kFocusAwayLimit);
}

Moment focusCapStop(Moment start) { return later(start, std::chrono::seconds(86400)); }

int focusCountdownClamp(std::int64_t minutes) {
  // Far outside the range the answer is one of the ends; the bound keeps
  // the sum below from overflowing.
  const std::int64_t m = std::clamp<std::int64_t>(minutes, -1000, 100000);
  // Adding 2 before the whole division rounds to the nearest five: 52 gives 50, 53 gives 55.
  return int(std::clamp<std::int64_t>(5 * ((m + 2) / 5), 5, 775));
}

std::vector<FocusSpan> focusDayParts(Moment from, Moment to) {
  std::vector<FocusSpan> parts;
  while (from < to) {
    Moment next = nextLocalMidnight(from);
    // Also ends the loop if the midnight found does not lie after `from`.
    if (next >= to || next <= from) next = to;
    parts.push_back({from, next});
    from = next;
  }
  return parts;
}

QString focusLengthLabel(std::int64_t block) {
  if (block < 1) return tr4("Stopwatch", "Stopwatch", "Chronomètre", "Stoppuhr");
  return QString::number(block) + QStringLiteral(" + ") + QString::number(focusPauseFor(block)) +
         tr4(" min", " min", " min", " Min.");
}

}  // namespace vamsu::app
