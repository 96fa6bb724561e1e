#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/rules/Routine.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class PlanningLink;
class Selection;
class SessionEnd;
class Touchpoints;
class ZuveziDefaults;

// The weekly routines as the lock channel changes them, kept in the
// "zuvezi.routines" keys: checked, stored, armed and shielded in one go.
// Which routine locks at a moment is the planning's to say.
class WeeklyRoutines {
 public:
  WeeklyRoutines(ZuveziDefaults& defaults, Touchpoints& touchpoints, Selection& selection, SessionEnd& ending,
                 PlanningLink& planning);
  WeeklyRoutines(const WeeklyRoutines&) = delete;
  WeeklyRoutines& operator=(const WeeklyRoutines&) = delete;

  // Why a change of the routines was refused; the lock channel answers its
  // text ("opSlot", "vol", "ongeldig") under "geweigerd".
  enum class RoutineRefusal { locked, full, invalid };
  static std::string_view refusalText(RoutineRefusal refusal);

  // The stored routines: the first five valid entries, in the user's order.
  std::vector<Routine> routines() const;
  // Replaces the routines, re-arms their activities and settles the shield;
  // none when saved. A refusal leaves every routine key as it was.
  std::optional<RoutineRefusal> saveRoutines(const std::vector<Routine>& next, Date now);
  // Single changes by index; an index out of range changes nothing.
  std::optional<RoutineRefusal> changeRoutine(std::int64_t index, const Routine& routine, Date now);
  std::optional<RoutineRefusal> removeRoutine(std::int64_t index, Date now);
  std::optional<RoutineRefusal> setRoutine(std::int64_t index, bool on, Date now);
  // Why the routines cannot lock: "tikpunt", "apps", "rooster" or "slot".
  std::optional<std::string> routineTrouble(Date now);
  // Whether a touchpoint is there and the selection can be shielded, the
  // two conditions under which a routine may lock at all.
  bool routinesCanLock();

 private:
  ZuveziDefaults& defaults_;
  Touchpoints& touchpoints_;
  Selection& selection_;
  SessionEnd& ending_;
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
