// The emergency stop: the lock ends without a touch, charged to a
// touchpoint, whose third stop deactivates it.
#include "lock/core/EmergencyStop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lock/core/PlanningLink.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/Touchpoints.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// The stored counts; any other form is no counts at all.
ZuveziRules::EmergencyCounts counts(const PrefMap& stored) {
  ZuveziRules::EmergencyCounts out;
  for (const auto& [code, value] : stored) {
    const std::int64_t* n = value.get<std::int64_t>();
    if (!n) return {};
    out.emplace(code, *n);
  }
  return out;
}

// Gives the number the next stop would have: a code without a count gets 1, a count of 2 gives 3.
// At the largest 64-bit value the count stays put, since adding one would overflow.
std::int64_t turnOf(const ZuveziRules::EmergencyCounts& counts, const std::string& code) {
  const auto it = counts.find(code);
  const std::int64_t n = it == counts.end() ? 0 : it->second;
  return n < std::numeric_limits<std::int64_t>::max() ? n + 1 : n;
}

// Null both for a missing key and for a value that is not text. The pointer looks into the map, so
// it must not outlive it.
const std::string* text(const PrefMap& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second.get<std::string>();
}

using Snapshot = ZuveziDefaults::Snapshot;
using Changes = ZuveziDefaults::Changes;

}  // namespace

EmergencyStop::EmergencyStop(ZuveziDefaults& defaults, Touchpoints& touchpoints, SessionEnd& ending,
                             PlanningLink& planning)
    : defaults_(defaults), touchpoints_(touchpoints), ending_(ending), planning_(planning) {}

// A running session's own touchpoint goes first; without one, or under a routine lock alone, the
// charge falls to the first known touchpoint.
std::optional<std::string> EmergencyStop::emergencyTarget() {
  if (defaults_.flag(keys::active)) {
    if (auto point = defaults_.get(keys::sessionTouchpoint)) return point;
  }
  const std::vector<PrefMap> list = touchpoints_.known();
  if (list.empty()) return std::nullopt;
  return *text(list.front(), "id");
}

// Works out the turn from the stored counts without raising them, so it can be asked repeatedly
// before a stop.
std::optional<EmergencyStop::EmergencyPreview> EmergencyStop::emergencyPreview(Date now) {
  ending_.recover(now);
  const bool routine = planning_.routineLock(now).has_value();
  if (!defaults_.flag(keys::active) && !routine) return std::nullopt;
  const std::optional<std::string> target = emergencyTarget();
  // An empty preview differs from none: something is locked, but there is no touchpoint to charge.
  if (!target) return EmergencyPreview{};
  const std::int64_t turn = turnOf(counts(defaults_.map(keys::emergencyStops)), *target);
  return EmergencyPreview{target, {{*target, touchpoints_.pointName(*target), turn}}};
}

std::optional<EmergencyStop::EmergencyResult> EmergencyStop::emergencyStop(Date now) {
  ending_.recover(now);
  const bool routine = planning_.routineLock(now).has_value();
  // Taken after recover, so an overdue session is no longer seen as active, and before finish, so
  // the course and the counts are those from before the stop.
  const Snapshot before = defaults_.snapshot();
  const bool active = before.flag(keys::active);
  if (!active && !routine) return std::nullopt;

  const ZuveziRules::EmergencyCounts stored = counts(before.map(keys::emergencyStops));
  // Chosen before finish, because the choice depends on the active flag and on the session's
  // touchpoint.
  const std::optional<std::string> target = emergencyTarget();
  EmergencyResult result;
  result.turn = target ? turnOf(stored, *target) : 0;
  const ZuveziRules::Emergency charged = ZuveziRules::emergency(target, stored, before.flag(keys::parentMode));
  if (active && !before.exists(keys::partStart.name)) result.course = before.get(keys::courseName);

  std::string uid;
  std::string name;
  if (target) {
    // The uid is picked up now, because a deactivated touchpoint loses its known record further
    // down and its entry there needs the uid. Without a match the uid stays empty.
    for (const PrefMap& record : touchpoints_.known()) {
      const std::string* id = text(record, "id");
      if (!id || *id != *target) continue;
      if (const std::string* u = text(record, "uid")) uid = *u;
      break;
    }
    name = touchpoints_.pointName(*target);
  }

  if (routine) planning_.pauseRoutines(now);
  result.session = active;
  // Under a routine lock alone there is no session to finish, and the minutes stay 0.
  if (active) result.minutes = ending_.finish(now, true, true);

  Changes c;
  PrefMap countsMap;
  for (const auto& [code, n] : charged.counts) countsMap.emplace(code, n);
  c.set(keys::emergencyStops, std::move(countsMap));
  if (charged.deactivate) {
    // Read again after finish, so both lists build on what is stored once the session has ended.
    const Snapshot after = defaults_.snapshot();
    PrefList gone = after.list(keys::deactivated);
    // One entry that is not a dictionary empties the whole list, and the new entry then stands
    // alone.
    if (!std::all_of(gone.begin(), gone.end(), [](const PrefValue& v) { return v.is<PrefMap>(); })) gone.clear();
    PrefMap entry;
    entry.emplace("id", *charged.deactivate);
    entry.emplace("naam", name);
    entry.emplace("op", std::round(millisSince1970(now)));
    entry.emplace("uid", uid);
    gone.emplace_back(std::move(entry));
    c.set(keys::deactivated, std::move(gone));

    PrefList recent;
    for (const PrefValue& v : after.list(keys::known)) {
      const PrefMap* record = v.get<PrefMap>();
      const std::string* id = record ? text(*record, "id") : nullptr;
      // Only the record with the deactivated id is left out; entries without a readable id are
      // kept.
      if (id && *id == *charged.deactivate) continue;
      recent.push_back(v);
    }
    c.set(keys::known, std::move(recent));
    result.lost.push_back(name);
  }
  defaults_.commit(std::move(c));

  if (routine) {
    planning_.settle(now, false);
    result.relock = planning_.nextRoutineBegin(now);
  }
  return result;
}

void EmergencyStop::setParentMode(bool on) {
  if (on) {
    defaults_.set(keys::parentMode, true);
  } else {
    // Off is stored as a missing key, not as false.
    defaults_.remove(keys::parentMode.name);
  }
}

}  // namespace vamsu::lock
