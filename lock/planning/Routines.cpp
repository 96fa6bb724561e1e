// The routines' side of the planning: the routine lock in force, the pause
// after a release, one repeating activity per counting routine, and the
// routine keys of the lock state.
#include <algorithm>
#include <cmath>

#include "lock/core/Selection.h"
#include "lock/core/WeeklyRoutines.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/ZuveziPlanning.h"
#include "lock/rules/Calendar.h"
#include "lock/rules/MergeShield.h"
#include "lock/rules/WallClock.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

// Turns the stored weekly routines into the lock they cause now, a code for why they cannot lock,
// their daily activities in the centre and their part of the JSON state. `routineLock` works out
// the lock and gives it up unless `routinesCanLock` holds. `routineTrouble` builds on that lock,
// on the flag `syncRoutineSchedules` leaves behind and on what the session's store blocks.
// `pauseRoutines` writes the two pause keys that `routineLock` reads back. Times of day are
// minutes from midnight, moments whole seconds since 1970.
constexpr std::string_view kRoutinePrefix = "routine.";
// A routine until a touch re-arms 15 minutes before its next begin.
constexpr std::int64_t kUntilTapEnd = 1425;

// Rounds down and not towards zero, so 12.9 gives 12 and -0.5 gives -1.
std::int64_t floorSeconds(Date t) { return static_cast<std::int64_t>(std::floor(secondsSince1970(t))); }

double millis(double seconds) { return std::round(seconds * 1000); }

// Expects 0 to 1439: 1335 gives 22:15, while 1440 would give hour 24.
DateComponents minuteOfDay(std::int64_t minute) {
  DateComponents c;
  c.hour = minute / 60;
  c.minute = minute % 60;
  c.second = 0;
  return c;
}

std::optional<std::int64_t> earliestBegin(const std::vector<Routine>& routines, std::int64_t after) {
  // One wall clock for the whole list, so that the begins are compared in the same calendar.
  const WallClock wall = WallClock::of(Calendar::current());
  std::optional<std::int64_t> first;
  for (const Routine& r : routines) {
    const std::optional<std::int64_t> b = r.firstBegin(after, wall);
    if (b && (!first || *b < *first)) first = b;
  }
  return first;
}

}  // namespace

std::optional<RoutineLock> ZuveziPlanning::routineLock(Date now) {
  // The list, the saved value and both pause keys come from one snapshot, so a write in between
  // cannot mix old and new values.
  const ZuveziDefaults::Snapshot stored = defaults_.snapshot();
  const std::optional<PrefValue> list = stored.value(keys::routines.name);
  const std::vector<Routine> routines = Routine::list(list ? &*list : nullptr);
  if (routines.empty()) return std::nullopt;
  // No stored list and an empty one stay apart: `pauseRoutines` stores an empty list when no
  // routine counts.
  std::optional<std::vector<Routine>> paused;
  if (const std::optional<PrefValue> from = stored.value(keys::routinesPausedFrom.name)) {
    paused = Routine::list(&*from);
  }
  std::optional<RoutineLock> lock = Routine::lock(routines, stored.get(keys::routinesSaved),
                                                  stored.get(keys::routinesPause), paused, true, now,
                                                  Calendar::current());
  // The touchpoint and the selection are looked at after a lock is found, so outside the routines'
  // hours they are not read here.
  if (!lock || !routinesCanLock()) return std::nullopt;
  return lock;
}

bool ZuveziPlanning::routinesCanLock() {
  if (touchpoints_.known().empty() && !Touchpoints::cameraPaired()) return false;
  const FamilyActivitySelection chosen = Selection::selection(defaults_);
  // A selection of exactly the limit still passes, one more does not. Categories have no limit
  // here.
  return !chosen.empty() && chosen.applicationTokens.size() <= shieldLimit &&
         chosen.webDomainTokens.size() <= shieldLimit;
}

// The first reason that applies wins. The touchpoint and selection tests are those of
// `routinesCanLock`, taken apart to give each its own code, so a change to one belongs in the
// other too.
std::optional<std::string> ZuveziPlanning::routineTrouble(Date now) {
  const std::vector<Routine> list = WeeklyRoutines::routines(defaults_);
  if (std::none_of(list.begin(), list.end(), [](const Routine& r) { return r.counts(); })) return std::nullopt;
  if (touchpoints_.known().empty() && !Touchpoints::cameraPaired()) return "tikpunt";
  const FamilyActivitySelection chosen = Selection::selection(defaults_);
  if (chosen.empty() || chosen.applicationTokens.size() > shieldLimit || chosen.webDomainTokens.size() > shieldLimit) {
    return "apps";
  }
  // Tells how the last `syncRoutineSchedules` ended; nothing is tried again here.
  if (defaults_.flag(keys::routinesScheduleFailed)) return "rooster";
  // The lock must stand now and in 30 seconds. With an end at 22:00:00, a call at 21:59:40 also
  // looks at 22:00:10 and reports nothing, so a shield just being lifted is no trouble.
  if (!routineLock(now) || !routineLock(now + Seconds(30))) return std::nullopt;
  const Shielded blocked = shielded();
  if (blocked.apps + blocked.categories + blocked.sites == 0) return "slot";
  return std::nullopt;
}

void ZuveziPlanning::pauseRoutines(Date now) {
  // A copy of the routines that count at this moment, so that `routineLock` can later set the
  // pause against the list it was made from.
  PrefList counting;
  for (const Routine& r : WeeklyRoutines::routines(defaults_)) {
    if (r.counts()) counting.emplace_back(r.stored());
  }
  ZuveziDefaults::Changes c;
  // Both keys go into one commit because they belong together: the moment of the pause and the
  // routines it was made from.
  c.set(keys::routinesPause, now).set(keys::routinesPausedFrom, std::move(counting));
  defaults_.commit(std::move(c));
}

std::optional<Date> ZuveziPlanning::nextRoutineBegin(Date after) {
  const std::optional<std::int64_t> b = earliestBegin(WeeklyRoutines::routines(defaults_), floorSeconds(after));
  if (!b) return std::nullopt;
  return dateFromSeconds(static_cast<double>(*b));
}

DeviceActivitySchedule ZuveziPlanning::routineSchedule(const Routine& routine) {
  // Adding 1425 modulo 1440 is going back 15 minutes: a begin at 22:30 is 1350, 1350 + 1425 =
  // 2775, and that leaves 1335, or 22:15 the next day.
  const std::int64_t end = routine.end ? *routine.end : (routine.begin + kUntilTapEnd) % 1440;
  return {minuteOfDay(routine.begin), minuteOfDay(end), true};
}

// Compares nothing but the repeat flag, hour, minute and second. The deep sync uses it to leave an
// activity with the right times alone.
bool ZuveziPlanning::sameTimes(const DeviceActivitySchedule& a, const DeviceActivitySchedule& b) {
  const auto same = [](const DateComponents& x, const DateComponents& y) {
    return x.hour == y.hour && x.minute == y.minute && x.second.value_or(0) == y.second.value_or(0);
  };
  return a.repeats == b.repeats && same(a.intervalStart, b.intervalStart) && same(a.intervalEnd, b.intervalEnd);
}

// Brings the centre in line with the list: stops what is no longer wanted, then starts what is
// missing. Without `deep` a running name is taken as good whatever its times, so changed times
// need a deep run.
void ZuveziPlanning::syncRoutineSchedules(bool deep) {
  std::map<DeviceActivityName, DeviceActivitySchedule> wanted;
  const std::vector<Routine> routines = WeeklyRoutines::routines(defaults_);
  for (std::size_t i = 0; i < routines.size(); ++i) {
    if (!routines[i].counts()) continue;
    // The name holds the place in the whole list, counting or not: with the second of three
    // routines off, the names are "routine.0" and "routine.2". Removing a routine thus renames
    // those after it.
    wanted.emplace(DeviceActivityName{std::string(kRoutinePrefix) + std::to_string(i)}, routineSchedule(routines[i]));
  }
  std::set<DeviceActivityName> running;
  std::vector<DeviceActivityName> stale;
  for (DeviceActivityName& name : center.activities()) {
    // Session activities share the centre and must be left alone here.
    if (!name.rawValue.starts_with(kRoutinePrefix)) continue;
    if (!wanted.contains(name)) stale.push_back(name);
    // The name is moved away last, as the lines above still read it.
    running.insert(std::move(name));
  }
  // A stale routine inside its interval reports its end: the shield follows.
  if (!stale.empty()) center.stopMonitoring(stale, false);

  bool failed = false;
  for (const auto& [name, schedule] : wanted) {
    if (running.contains(name)) {
      if (!deep) continue;
      const std::optional<DeviceActivitySchedule> armed = center.schedule(name);
      if (armed && sameTimes(*armed, schedule)) continue;
    }
    // A failure does not end the loop, so the other routines still get their activity.
    if (!center.startMonitoring(name, schedule)) failed = true;
  }
  if (failed) {
    defaults_.set(keys::routinesScheduleFailed, true);
  } else if (defaults_.exists(keys::routinesScheduleFailed.name)) {
    defaults_.remove(keys::routinesScheduleFailed.name);
  }
}

Json ZuveziPlanning::routineState(Date now) {
  Json map = Json::object();
  // Without stored routines the object stays empty. Further down too, a value that does not apply
  // is left out and not set to null.
  if (defaults_.list(keys::routines).empty()) return map;
  const std::vector<Routine> routines = WeeklyRoutines::routines(defaults_);
  Json list = Json::array();
  for (const Routine& r : routines) {
    Json entry = {{"begin", r.begin}};
    // An entry has either "einde" or "totTik", never both.
    if (r.end) {
      entry["einde"] = *r.end;
    } else {
      entry["totTik"] = true;
    }
    entry["dagen"] = r.days;
    entry["aan"] = r.on;
    list.push_back(std::move(entry));
  }
  map["routines"] = std::move(list);
  if (const std::optional<RoutineLock> lock = routineLock(now)) {
    Json slot = {{"sinds", millis(secondsSince1970(lock->since))}};
    if (lock->until) slot["tot"] = millis(secondsSince1970(*lock->until));
    map["routineSlot"] = std::move(slot);
  }
  if (const std::optional<std::int64_t> next = earliestBegin(routines, floorSeconds(now))) {
    // Begins are in seconds, the state in milliseconds.
    map["routineVolgende"] = millis(static_cast<double>(*next));
  }
  if (std::optional<std::string> trouble = routineTrouble(now)) map["routineFout"] = std::move(*trouble);
  return map;
}

}  // namespace vamsu::lock
