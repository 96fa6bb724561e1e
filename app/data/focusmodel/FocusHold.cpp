/*
 * Answers three questions about a session at a moment: held, countdown held, tap only. tapOnlyAt
 * builds on the other two, and all of them need tikDevice to be true.
 */
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/LockFlags.h"

namespace vamsu::app {
namespace {

constexpr Duration kGrace = std::chrono::seconds(60);

// Half open: from 10:00:00 the grace covers 10:00:59 but not 10:01:00, and a missing moment gives
// no grace.
bool within(Moment t, const std::optional<Moment>& from) { return from && *from <= t && t < later(*from, kGrace); }

}  // namespace

bool FocusSession::tikDevice() const {
  if (device == QLatin1String("iphone") || device == QLatin1String("ipad")) return true;
  return device == QLatin1String("mac") && lockStateSaysMac();
}

bool FocusSession::heldAt(Moment t) const {
  const bool touched = slot || source == QLatin1String("tik") || lastTapKind == QStringLiteral("start");
  return tikDevice() && !soft && touched && (!freeAt || t < *freeAt);
}

bool FocusSession::countdownHeldAt(Moment t) const {
  if (!stopAt || !slot || !tikDevice() || !(t < *stopAt) || !fixed) return false;
  if (within(t, start) || within(t, appStart)) return false;
  return !(lastTapKind == QStringLiteral("slot") && within(t, lastTap));
}

bool FocusSession::tapOnlyAt(Moment t) const {
  if (countdownHeldAt(t)) return true;
  if (!heldAt(t)) return false;
  if (strict) return true;
  const bool appStarted = source == QLatin1String("app") && lastTapKind != QStringLiteral("start");
  // A strict session has returned above, so this minute of grace is for app starts without
  // `strict`.
  return !(appStarted && within(t, appStart.value_or(start)));
}

}  // namespace vamsu::app
