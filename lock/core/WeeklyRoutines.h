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
class SessionEnd;
class ZuveziDefaults;

// The weekly routines as the lock channel changes them, kept in the
// "zuvezi.routines" keys: checked, stored, armed and shielded in one go.
// Which routine locks at a moment, and why none can, is the planning's to say.
class WeeklyRoutines {
 public:
  WeeklyRoutines(ZuveziDefaults& defaults, SessionEnd& ending, PlanningLink& planning);
  WeeklyRoutines(const WeeklyRoutines&) = delete;
  WeeklyRoutines& operator=(const WeeklyRoutines&) = delete;

  // Why a change of the routines was refused; the lock channel answers its
  // text ("opSlot", "vol", "ongeldig") under "geweigerd".
  enum class RoutineRefusal { locked, full, invalid };
  static std::string_view refusalText(RoutineRefusal refusal);

  // The stored routines: the first five valid entries, in the user's order.
  std::vector<Routine> routines() const;
  static std::vector<Routine> routines(const ZuveziDefaults& defaults);
  // Replaces the routines, re-arms their activities and settles the shield;
  // none when saved. A refusal leaves every routine key as it was.
  std::optional<RoutineRefusal> saveRoutines(const std::vector<Routine>& next, Date now);
  // Single changes by index; an index out of range changes nothing.
  std::optional<RoutineRefusal> changeRoutine(std::int64_t index, const Routine& routine, Date now);
  std::optional<RoutineRefusal> removeRoutine(std::int64_t index, Date now);
  std::optional<RoutineRefusal> setRoutine(std::int64_t index, bool on, Date now);

 private:
  ZuveziDefaults& defaults_;
  SessionEnd& ending_;
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
