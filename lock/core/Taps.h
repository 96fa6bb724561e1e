#pragma once

#include <QByteArray>

#include <optional>
#include <string>

#include "lock/core/Outcome.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class Following;
class NextSession;
class PlanningLink;
class Selection;
class SessionEnd;
class SessionLife;
class Touchpoints;
class ZuveziDefaults;

// What a touch means: the stored session, a followed lock and the routine
// lock decide it, and the session's life carries it out. Also the touch-out
// that waited for the choice between a break and stopping, and switching
// touching from the app.
class Taps {
 public:
  Taps(ZuveziDefaults& defaults, NextSession& next, Touchpoints& touchpoints, Selection& selection,
       SessionEnd& ending, SessionLife& life, Following& following, PlanningLink& planning);
  Taps(const Taps&) = delete;
  Taps& operator=(const Taps&) = delete;

  // One tap of a touchpoint. The camera passes no code, UID or kind.
  Outcome tap(Date now, const std::optional<std::string>& device = std::nullopt,
              const std::optional<QByteArray>& uid = std::nullopt,
              const std::optional<std::string>& stuk = std::nullopt);
  // Stops the session as the touch-out that waited for that choice.
  std::optional<Outcome> tapOutAfterChoice(Date now);
  // Switches touching from the app; a refusal ("tikpunt", "opSlot") or none.
  std::optional<std::string> chooseAppTap(bool on, bool strict, Date now);

 private:
  ZuveziDefaults& defaults_;
  NextSession& next_;
  Touchpoints& touchpoints_;
  Selection& selection_;
  SessionEnd& ending_;
  SessionLife& life_;
  Following& following_;
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
