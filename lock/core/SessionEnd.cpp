// Ending a session and recording it for the app side.
#include <cmath>
#include <limits>

#include "lock/core/NewId.h"
#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// Whole minutes of a count of focus seconds, halves away from zero.
std::int64_t nearestMinutes(double seconds) {
  const double minutes = std::round(seconds / 60.0);
  if (!(minutes > 0)) return 0;
  // Moments from outside can lie absurdly far apart; the count saturates.
  if (minutes >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(minutes);
}

// A moment for the app side: milliseconds since 1970, rounded to a whole
// number, halves away from zero.
double roundedMillis(Date t) { return std::round(millisSince1970(t)); }

// A list that is not made only of dictionaries is not a list of records.
PrefList storedRecords(const ZuveziDefaults::Snapshot& stored) {
  PrefList list = stored.list(keys::sessions);
  for (const PrefValue& entry : list) {
    if (!entry.is<PrefMap>()) return {};
  }
  return list;
}

}  // namespace

std::int64_t ZuveziCore::finish(Date now, bool early, bool keep) {
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);  // none unless active with a start
  if (!s) return 0;

  const ZuveziRules r = rules(stored);
  const std::int64_t minutes =
      nearestMinutes(r.focusSeconds(s->start + Seconds(r.breakSeconds(*s, now)), now));
  // The present moment for the shield, read while the session still holds:
  // once it is gone the trusted clock would store a new anchor, a second
  // write, and would take a wall clock that was moved during the lock.
  const Date present = trustedNow();

  // Records, meal result and the end of the session in one write: a process
  // that dies here neither loses the session nor records it twice.
  Changes c;
  if (keep) {
    recordChanges(stored, *s, r, stored.get(keys::partStart).value_or(s->start), now, early, c);
    if (s->table) {
      PrefMap result;
      result.emplace("minuten", minutes);
      result.emplace("start", roundedMillis(s->start));
      result.emplace("eind", roundedMillis(now));
      if (auto code = stored.get(keys::sessionPublicCode)) result.emplace("code", PrefValue(std::move(*code)));
      c.set(keys::tableResult, std::move(result));
    }
  }
  clearSession(c);
  defaults.commit(std::move(c));

  settle(false, present);
  stopMonitoring();
  cancelSignals();
  return keep ? minutes : 0;
}

void ZuveziCore::clearSession(Changes& changes) {
  for (const std::string_view name : keys::finishRemoves) changes.remove(name);
  changes.set(keys::active, false);
}

void ZuveziCore::record(Date from, Date to, bool early) {
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return;
  Changes c;
  recordChanges(stored, *s, rules(stored), from, to, early, c);
  defaults.commit(std::move(c));
}

void ZuveziCore::recordChanges(const Snapshot& stored, const Session& session, const ZuveziRules& r, Date from,
                               Date to, bool early, Changes& changes) {
  if (!(to > from)) return;
  PrefList list = storedRecords(stored);

  // Focus minutes from the start up to t, breaks left out, as the session's
  // total counts them; each day gets the difference, so the days add up.
  const auto minutesUpTo = [&](Date t) {
    return nearestMinutes(r.focusSeconds(session.start + Seconds(r.breakSeconds(session, t)), t));
  };
  const std::optional<std::string> course = stored.get(keys::courseId);
  const std::optional<std::string> sessionId = stored.get(keys::sessionId);
  const std::optional<std::string> task = stored.get(keys::taskId);
  const std::optional<std::string> source = stored.get(keys::source);
  for (const auto& [a, b] : ZuveziRules::dayParts(from, to, Calendar::current())) {
    const std::int64_t minutes = minutesUpTo(b) - minutesUpTo(a);
    if (minutes < 1) continue;
    PrefMap entry;
    entry.emplace("id", newId());
    entry.emplace("start", millisSince1970(a));
    entry.emplace("eind", millisSince1970(b));
    entry.emplace("minuten", minutes);
    entry.emplace("vak", course.value_or(std::string()));
    entry.emplace("vroeg", early);
    if (sessionId) entry.emplace("sessie", PrefValue(*sessionId));
    if (task) entry.emplace("taak", PrefValue(*task));
    if (source) entry.emplace("bron", PrefValue(*source));
    list.emplace_back(std::move(entry));
  }
  changes.set(keys::sessions, std::move(list));
}

}  // namespace vamsu::lock
