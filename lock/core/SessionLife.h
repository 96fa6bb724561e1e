#pragma once

#include <optional>
#include <string>

#include "lock/core/NextSession.h"
#include "lock/core/Outcome.h"
#include "lock/rules/Decision.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class Breaks;
class PlanningLink;
class SessionEnd;
class TrustedTime;
class ZuveziDefaults;

// The life of a session between its start and its end: beginning it,
// locking and unlocking within it, and carrying out what the rules decide.
// Each operation takes its now from the caller and stores its keys as one
// group, so a process killed half-way leaves the old or the new session.
class SessionLife {
 public:
  SessionLife(ZuveziDefaults& defaults, TrustedTime& trusted, SessionEnd& ending, Breaks& breaks,
              PlanningLink& planning);
  SessionLife(const SessionLife&) = delete;
  SessionLife& operator=(const SessionLife&) = delete;

  // How a session begins. No course or task means the planned one; no id a
  // new one; a table code makes it a meal-table session.
  struct Begin {
    std::optional<Date> at = std::nullopt;  // the start; none: now
    bool locked = false;
    std::string source = {};                // "tik" or "app"
    bool tapped = false;                    // a touch started it
    std::optional<IdAndName> course = std::nullopt;
    std::optional<IdAndName> task = std::nullopt;
    std::optional<std::string> id = std::nullopt;
    std::optional<std::string> table = std::nullopt;
  };
  // The caller has made sure no session runs.
  void begin(Date now, const Begin& how);
  void lockOn(Date now);
  // Reads the trusted clock itself.
  void lockOff();
  // Carries out a decision of the rules and names its result.
  Outcome apply(const Decision& decision, Date now);
  // Frees a routine lock, and the session with it when a stop is given.
  Outcome release(const std::optional<Decision>& stop, Date now);

 private:
  ZuveziDefaults& defaults_;
  TrustedTime& trusted_;
  SessionEnd& ending_;
  Breaks& breaks_;
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
