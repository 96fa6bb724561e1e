// The weekly routines as the lock channel changes them: checked, stored,
// armed and shielded in one go.
#include "lock/core/WeeklyRoutines.h"

#include <algorithm>

#include "lock/core/LockNames.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionStore.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {

WeeklyRoutines::WeeklyRoutines(ZuveziDefaults& defaults, SessionEnd& ending, PlanningLink& planning)
    : defaults_(defaults), ending_(ending), planning_(planning) {}

// The invalid case leaves the switch, so its text is also the answer for a value outside the enum.
std::string_view WeeklyRoutines::refusalText(RoutineRefusal refusal) {
  switch (refusal) {
    case RoutineRefusal::locked:
      return "opSlot";
    case RoutineRefusal::full:
      return "vol";
    case RoutineRefusal::invalid:
      break;
  }
  return "ongeldig";
}

std::vector<Routine> WeeklyRoutines::routines() const { return routines(defaults_); }

// An absent key reaches Routine::list as a null pointer, and the optional keeps the value alive
// while the list is built.
std::vector<Routine> WeeklyRoutines::routines(const ZuveziDefaults& defaults) {
  const std::optional<PrefValue> stored = defaults.value(keys::routines.name);
  return Routine::list(stored ? &*stored : nullptr);
}

// Every change of the routines ends up here with the complete new list. The checks run before any
// routine key is written, then one commit stores the change, and only then is the planning told,
// because it works on the same preferences.
std::optional<WeeklyRoutines::RoutineRefusal> WeeklyRoutines::saveRoutines(const std::vector<Routine>& next, Date now) {
  // Asked before the commit, while the old routines still decide; the saved moment below depends
  // on this answer.
  const std::optional<RoutineLock> before = planning_.routineLock(now);
  ending_.recover(now);
  const ZuveziDefaults::Snapshot stored = defaults_.snapshot();
  // The snapshot is taken after recover, so held is judged on the state that call leaves.
  const bool held = SessionStore::rules(stored).held(SessionStore::session(stored), planning_.routineLock(now), now);
  // The count is checked first: a list that is too long and also holds a routine without days is
  // answered as full.
  if (next.size() > Routine::maxCount) return RoutineRefusal::full;
  if (std::any_of(next.begin(), next.end(),
                  [](const Routine& r) { return !r.longEnough() || r.days.empty(); })) {
    return RoutineRefusal::invalid;
  }
  if (!Routine::accepts(next, routines(), held)) return RoutineRefusal::locked;

  ZuveziDefaults::Changes c;
  // With the last routine gone, its pause and saved moment go too, so a later list does not start
  // with them.
  if (next.empty()) {
    c.remove(keys::routines.name)
        .remove(keys::routinesSaved.name)
        .remove(keys::routinesPause.name)
        .remove(keys::routinesPausedFrom.name)
        .remove(keys::routinesScheduleFailed.name);
  } else {
    PrefList list;
    for (const Routine& r : next) list.emplace_back(r.stored());
    c.set(keys::routines, std::move(list));
    // Saving while a lock until a touch holds must not end it: that lock
    // counts from the save before.
    const std::optional<Date> saved = before && !before->until ? defaults_.get(keys::routinesSaved) : now;
    c.set(keys::routinesSaved, saved);
  }
  defaults_.commit(std::move(c));

  if (!names::inExtension) planning_.syncRoutineSchedules(true);
  planning_.settle(now, false);
  if (defaults_.flag(keys::active)) planning_.startPlanning();
  return std::nullopt;
}

// The index counts in the list that routines() returns. The whole list is saved again, so the
// limits and the lock apply to a single change too.
std::optional<WeeklyRoutines::RoutineRefusal> WeeklyRoutines::changeRoutine(std::int64_t index, const Routine& routine,
                                                                     Date now) {
  std::vector<Routine> list = routines();
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return RoutineRefusal::invalid;
  list[static_cast<std::size_t>(index)] = routine;
  return saveRoutines(list, now);
}

// Removing the only routine passes an empty list on, which clears the routine keys.
std::optional<WeeklyRoutines::RoutineRefusal> WeeklyRoutines::removeRoutine(std::int64_t index, Date now) {
  std::vector<Routine> list = routines();
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return RoutineRefusal::invalid;
  list.erase(list.begin() + index);
  return saveRoutines(list, now);
}

// Switching a routine off does not skip the checks: the length and days of each entry are tested
// whether it is on or not.
std::optional<WeeklyRoutines::RoutineRefusal> WeeklyRoutines::setRoutine(std::int64_t index, bool on, Date now) {
  std::vector<Routine> list = routines();
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return RoutineRefusal::invalid;
  list[static_cast<std::size_t>(index)].on = on;
  return saveRoutines(list, now);
}

}  // namespace vamsu::lock
