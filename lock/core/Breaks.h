#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "lock/core/Outcome.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class PlanningLink;
class SessionEnd;

// Breaks within a running session: taking one, ending it early, and the
// activity "vamsu.pauze" that ends it. The breaks themselves are session
// keys ("zuvezi.sessie.pauzes", see `SessionStore`).
class Breaks {
 public:
  Breaks(ZuveziDefaults& defaults, SessionEnd& ending, PlanningLink& planning);
  Breaks(const Breaks&) = delete;
  Breaks& operator=(const Breaks&) = delete;

  // A break of 1 to 60 minutes, never past a day from the start; none where
  // the rules or a routine lock allow none.
  std::optional<Outcome> startBreak(std::int64_t minutes, Date now);
  // Ends the break that runs at now.
  void resume(Date now);
  // Arms the end of the running break.
  void scheduleBreakEnd(Date now);
  // The interval that carries the end of the break at now: the 16 minutes
  // up to that end. None without a session or a break end to plan.
  static std::optional<std::pair<Date, Date>> breakEndInterval(const ZuveziDefaults::Snapshot& stored, Date now);

 private:
  ZuveziDefaults& defaults_;
  SessionEnd& ending_;  // an overdue session ends before a break is taken
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
