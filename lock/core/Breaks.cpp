// Breaks within a session.
#include "lock/core/Breaks.h"

#include <algorithm>

#include "lock/core/LockNames.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionStore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// Takes and ends breaks by rewriting the session's stored list of breaks, then brings the shield
// and the planned activities into line with it. Both paths commit the list before they schedule,
// because the planning of a break end reads the stored state afresh. A break is given only while a
// session runs, no routine lock holds and the rules allow it.
constexpr double day = 86400;
constexpr double breakWindow = 960;
constexpr std::int64_t longestBreak = 60;

using Snapshot = ZuveziDefaults::Snapshot;
using Changes = ZuveziDefaults::Changes;

}  // namespace

Breaks::Breaks(ZuveziDefaults& defaults, SessionEnd& ending, PlanningLink& planning)
    : defaults_(defaults), ending_(ending), planning_(planning) {}

std::optional<Outcome> Breaks::startBreak(std::int64_t minutes, Date now) {
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return std::nullopt;
  if (planning_.routineLock(now)) return std::nullopt;
  const ZuveziRules r = SessionStore::rules(stored);
  if (!r.breakAllowed(*s, SessionStore::choiceAt(stored), now)) return std::nullopt;

  const std::int64_t length = std::clamp<std::int64_t>(minutes, 1, longestBreak);
  // A request for 90 minutes is first cut to 60; made 23 hours and 45 minutes after the start, it
  // then ends after 15, at the day limit.
  const Date until = earlier(now + Seconds(static_cast<double>(length) * 60.0), s->start + Seconds(day));
  std::vector<Break> list = SessionStore::breaks(stored);
  list.push_back({now, until});

  Changes c;
  SessionStore::breaksChanges(list, c);
  // The choice marks go in the same set of changes as the new break, so the two are not stored
  // side by side.
  c.remove(keys::choiceAt.name).remove(keys::choiceSession.name);
  defaults_.commit(std::move(c));

  planning_.settle(false, now);
  planning_.stopActivity(names::breakName);
  scheduleBreakEnd(now);
  // A stop rule counts without the breaks: the end moves.
  if (r.end().isStop()) {
    planning_.stopActivity(names::endName);
    planning_.scheduleEnd(now);
  }
  planning_.startPlanning();
  return Outcome::onBreak(until);
}

std::optional<std::pair<Date, Date>> Breaks::breakEndInterval(const Snapshot& stored, Date now) {
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return std::nullopt;
  const std::optional<Date> end = SessionStore::rules(stored).breakEndToPlan(*s, now);
  if (!end) return std::nullopt;
  return std::pair{*end - Seconds(breakWindow), *end};
}

void Breaks::scheduleBreakEnd(Date now) {
  // Without a break end to plan nothing is armed; an end at 12:00 gives the interval from 11:44 to
  // 12:00.
  if (const auto interval = breakEndInterval(defaults_.snapshot(), now)) {
    planning_.arm(names::breakName, interval->first, interval->second, now);
  }
}

void Breaks::resume(Date now) {
  std::vector<Break> list = SessionStore::breaks(defaults_.snapshot());
  for (Break& b : list) {
    // The break stays in the list with its end cut to now, so the time already taken still counts.
    if (b.runsAt(now)) b.until = now;
  }
  Changes saved;
  SessionStore::breaksChanges(list, saved);
  defaults_.commit(std::move(saved));
  planning_.stopActivity(names::breakName);

  // Taken after the commit, so the rules below work with the shortened break.
  const Snapshot stored = defaults_.snapshot();
  const ZuveziRules r = SessionStore::rules(stored);
  // The end moves with the break time, which has just changed.
  if (r.end().isStop()) {
    planning_.stopActivity(names::endName);
    planning_.scheduleEnd(now);
  }
  planning_.settle(r.shieldWanted(SessionStore::session(stored), std::nullopt, now), now);
  planning_.startPlanning();
}

}  // namespace vamsu::lock
