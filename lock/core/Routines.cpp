// The weekly routines as the lock channel changes them: checked, stored,
// armed and shielded in one go.
#include <algorithm>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {

// The switch has no default, so a compiler can warn when a refusal is added. The invalid case
// leaves the switch to share the last return, which also answers for a value outside the enum.
std::string_view ZuveziCore::refusalText(RoutineRefusal refusal) {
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

std::vector<Routine> ZuveziCore::routines() const {
  const std::optional<PrefValue> stored = defaults.value(keys::routines.name);
  return Routine::list(stored ? &*stored : nullptr);
}

// Exactly the limit still passes, and categories are not counted against it. The same conditions
// stand in routineTrouble, split up to name the cause; keep the two in step.
bool ZuveziCore::routinesCanLock() {
  if (known().empty() && !cameraPaired()) return false;
  const FamilyActivitySelection chosen = selection();
  return !chosen.empty() && chosen.applicationTokens.size() <= shieldLimit &&
         chosen.webDomainTokens.size() <= shieldLimit;
}

std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::saveRoutines(const std::vector<Routine>& next, Date now) {
  // Read before recover, which may end an overdue session, so it tells what held when the save was
  // asked for.
  const std::optional<RoutineLock> before = routineLock(now);
  recover(now);
  // Session and routine lock are read again after recover, so an overdue session that it ended no
  // longer holds the routines.
  const bool held = rules().held(session(), routineLock(now), now);
  // The refusals are tried in a fixed order, so a list that is too long answers full even while a
  // lock holds. None of them changes the stored routines.
  if (next.size() > Routine::maxCount) return RoutineRefusal::full;
  if (std::any_of(next.begin(), next.end(),
                  [](const Routine& r) { return !r.longEnough() || r.days.empty(); })) {
    return RoutineRefusal::invalid;
  }
  if (!Routine::accepts(next, routines(), held)) return RoutineRefusal::locked;

  Changes c;
  if (next.empty()) {
    // The pause and the failure mark go with the last routine, so routines added later do not find
    // them still stored.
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
    const std::optional<Date> saved = before && !before->until ? defaults.get(keys::routinesSaved) : now;
    // With a lock that has no end in force, a save at 21:00 writes back the moment of the 20:00
    // save. Otherwise it writes 21:00.
    c.set(keys::routinesSaved, saved);
  }
  defaults.commit(std::move(c));

  // None of the calls from here on is handed the new list, so it must be committed before them.
  if (!inExtension) syncRoutineSchedules(true);
  settle(now, false);
  if (defaults.flag(keys::active)) startPlanning();
  return std::nullopt;
}

std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::changeRoutine(std::int64_t index, const Routine& routine,
                                                                     Date now) {
  std::vector<Routine> list = routines();
  // The index counts in the list as stored now. The negative test comes first, because the cast to
  // an unsigned size would turn -1 into a huge number.
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return RoutineRefusal::invalid;
  list[static_cast<std::size_t>(index)] = routine;
  return saveRoutines(list, now);
}

std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::removeRoutine(std::int64_t index, Date now) {
  std::vector<Routine> list = routines();
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return RoutineRefusal::invalid;
  // Removing the only routine leaves an empty list, which saveRoutines stores by removing the
  // keys.
  list.erase(list.begin() + index);
  return saveRoutines(list, now);
}

std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::setRoutine(std::int64_t index, bool on, Date now) {
  std::vector<Routine> list = routines();
  if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return RoutineRefusal::invalid;
  list[static_cast<std::size_t>(index)].on = on;
  return saveRoutines(list, now);
}

// Answers the first trouble found, in the order tap point, selection, schedule, shield; a later
// one shows only once those before it are solved. Without a routine that counts there is no
// trouble.
std::optional<std::string> ZuveziCore::routineTrouble(Date now) {
  const std::vector<Routine> list = routines();
  if (std::none_of(list.begin(), list.end(), [](const Routine& r) { return r.counts(); })) return std::nullopt;
  if (known().empty() && !cameraPaired()) return "tikpunt";
  const FamilyActivitySelection chosen = selection();
  if (chosen.empty() || chosen.applicationTokens.size() > shieldLimit || chosen.webDomainTokens.size() > shieldLimit) {
    return "apps";
  }
  if (defaults.flag(keys::routinesScheduleFailed)) return "rooster";
  // The shield is judged only when a routine locks both now and 30 seconds on, so a lock with 20
  // seconds left is not reported.
  if (!routineLock(now) || !routineLock(now + Seconds(30))) return std::nullopt;
  const Shielded blocked = shielded();
  if (blocked.apps + blocked.categories + blocked.sites == 0) return "slot";
  return std::nullopt;
}

}  // namespace vamsu::lock
