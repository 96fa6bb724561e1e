// Ending a session and recording it for the app side.
#include "lock/core/SessionEnd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lock/core/NewId.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/SessionStore.h"
#include "lock/core/TrustedTime.h"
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

SessionEnd::SessionEnd(ZuveziDefaults& defaults, TrustedTime& trusted, PlanningLink& planning)
    : defaults_(defaults), trusted_(trusted), planning_(planning) {}

std::int64_t SessionEnd::finish(Date now, bool early, bool keep) {
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);  // none unless active with a start
  if (!s) return 0;

  const ZuveziRules r = SessionStore::rules(stored);
  const std::int64_t minutes =
      nearestMinutes(r.focusSeconds(s->start + Seconds(r.breakSeconds(*s, now)), now));
  // The present moment for the shield, read while the session still holds:
  // once it is gone the trusted clock would store a new anchor, a second
  // write, and would take a wall clock that was moved during the lock.
  const Date present = trusted_.trustedNow();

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
  SessionStore::clearSession(c);
  defaults_.commit(std::move(c));

  planning_.settle(false, present);
  planning_.stopMonitoring();
  planning_.cancelSignals();
  return keep ? minutes : 0;
}

void SessionEnd::record(Date from, Date to, bool early) {
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return;
  Changes c;
  recordChanges(stored, *s, SessionStore::rules(stored), from, to, early, c);
  defaults_.commit(std::move(c));
}

void SessionEnd::recordChanges(const Snapshot& stored, const Session& session, const ZuveziRules& r, Date from,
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

void SessionEnd::recover(Date now) {
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return;
  if (const std::optional<Date> due = SessionStore::rules(stored).overdueStop(*s, now)) finish(*due, false, true);
}

PrefList SessionEnd::pendingSessions() const {
  const PrefList list = defaults_.list(keys::sessions);
  for (const PrefValue& entry : list) {
    if (!entry.is<PrefMap>()) return {};
  }
  return list;
}

void SessionEnd::removeSessions(const std::vector<std::string>& ids) {
  PrefList kept;
  for (const PrefValue& entry : defaults_.list(keys::sessions)) {
    const PrefMap* record = entry.get<PrefMap>();
    std::string id;
    if (record) {
      if (const auto it = record->find("id"); it != record->end()) {
        if (const std::string* text = it->second.get<std::string>()) id = *text;
      }
    }
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
    kept.push_back(entry);
  }
  defaults_.set(keys::sessions, std::move(kept));
}

}  // namespace vamsu::lock
