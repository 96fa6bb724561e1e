// Beginning a session, locking and unlocking within it, and carrying out the
// rules' decisions.
#include "lock/core/SessionLife.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "lock/core/Breaks.h"
#include "lock/core/LockNames.h"
#include "lock/core/NewId.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionStore.h"
#include "lock/core/TrustedTime.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// A stop request stays while the user is told to wait: a later request within
// this many seconds is the same one.
constexpr double stopRequestHolds = 300;

// The rules of a meal at the table: one long block, ended after 130 minutes.
ZuveziRules tableRules() { return ZuveziRules(240, 15, End::stop(130)); }

// Rounds up, so 0.2 seconds left is told as 1 and not as 0. Negative values and NaN fail the test
// and give 0; a count near the 64-bit limit saturates, since casting a double out of range is
// undefined.
std::int64_t wholeSeconds(double seconds) {
  const double up = std::ceil(seconds);
  if (!(up > 0)) return 0;
  if (up >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(up);
}

void setPair(ZuveziDefaults::Changes& changes, const Key<std::string>& id, const Key<std::string>& name,
             const IdAndName& pair) {
  changes.set(id, pair.id).set(name, pair.name);
}

using Snapshot = ZuveziDefaults::Snapshot;
using Changes = ZuveziDefaults::Changes;

}  // namespace

SessionLife::SessionLife(ZuveziDefaults& defaults, TrustedTime& trusted, SessionEnd& ending, Breaks& breaks,
                         PlanningLink& planning)
    : defaults_(defaults), trusted_(trusted), ending_(ending), breaks_(breaks), planning_(planning) {}

// Settles rules, course and task from one snapshot of the plan, writes them as the new session,
// and only then has the planning stop the old activities and arm the new ones.
void SessionLife::begin(Date now, const Begin& how) {
  const Snapshot stored = defaults_.snapshot();
  // The start may differ from now. The session and its phases count from the start, while the lock
  // and the tap are stamped with now.
  const Date begun = how.at.value_or(now);
  const ZuveziRules r = how.table ? tableRules() : SessionStore::planRules(stored);
  const IdAndName course = how.course ? *how.course : NextSession::planCourse(stored, now);
  const IdAndName task = how.task ? *how.task : NextSession::planTask(stored, now);
  const bool fixed = !how.table && stored.flag(keys::planFixed);

  // One write: a process that dies here leaves the old state or the whole
  // new session, never a session without its rules.
  Changes c;
  c.set(keys::active, true).set(keys::start, begun);
  c.set(keys::sessionId, how.id ? *how.id : newId());
  c.set(keys::sessionBlock, r.blockMinutes()).set(keys::sessionPause, r.pauseMinutes());
  // Every kind of end but none gets the same word here; the minutes are written in either case.
  if (r.end().kind() != End::Kind::none) {
    c.set(keys::sessionEndKind, "af");
  } else {
    c.remove(keys::sessionEndKind.name);
  }
  c.set(keys::sessionEndMinutes, r.end().minutes());
  c.set(keys::sessionFixed, fixed);
  if (how.table) {
    c.set(keys::sessionTable, true).set(keys::sessionPublicCode, *how.table);
  } else {
    c.remove(keys::sessionTable.name).remove(keys::sessionPublicCode.name);
  }
  c.remove(keys::sessionWithinMinute.name);
  c.set(keys::source, how.source).set(keys::locked, how.locked);
  if (how.locked) {
    c.set(keys::lockedSince, now);
  } else {
    c.remove(keys::lockedSince.name);
  }
  if (how.locked || how.tapped) {
    // A start by tap that also locks is stored as a start, not as a lock.
    c.set(keys::lastTapAt, now)
        .set(keys::lastTapKind, std::string(rawValue(how.tapped ? TapKind::start : TapKind::lock)));
  } else {
    c.remove(keys::lastTapAt.name).remove(keys::lastTapKind.name);
  }
  // These belong to the session before. Left standing, its stop request, breaks or choice would be
  // read as part of the new one.
  for (const std::string_view name :
       {keys::stopRequest.name, keys::partStart.name, keys::appStart.name, keys::sessionSoft.name,
        keys::sessionStrict.name, keys::sessionBreaks.name, keys::choiceAt.name, keys::choiceSession.name}) {
    c.remove(name);
  }
  setPair(c, keys::courseId, keys::courseName, course);
  setPair(c, keys::taskId, keys::taskName, task);
  defaults_.commit(std::move(c));

  // Comes before the scheduling below, so that it cannot stop what is armed there.
  planning_.stopMonitoring();
  planning_.markPlanned();
  const Phase phase = r.phase(begun, now);
  // A session that begins locked but falls in a pause, possible with an earlier start, does not
  // raise the shield here.
  if (how.locked && phase.isBlock()) planning_.settle(true, now);
  if (r.blockMinutes() > 0) {
    // In block 2 this arms blocks 2 and 3. In the pause with index 2 that block is over, so it
    // arms 3 and 4.
    const std::int64_t n = phase.index + (phase.isPause() ? 1 : 0);
    planning_.scheduleBlock(n, begun, now);
    planning_.scheduleBlock(n + 1, begun, now);
  }
  planning_.scheduleCap(begun, now);
  planning_.scheduleEnd(now);
  planning_.removePendingNotice(names::blockNotice);
}

// Locks a running session and does nothing without one. The lock is committed before the planning
// is called, and the shield is settled last, by the phase.
void SessionLife::lockOn(Date now) {
  const Snapshot before = defaults_.snapshot();
  const std::optional<Date> begun = before.get(keys::start);
  if (!before.flag(keys::active) || !begun) return;

  Changes c;
  // The frozen rules join the same write as the lock, so neither is stored without the other.
  SessionStore::freezeChanges(before, c);
  c.set(keys::locked, true).set(keys::lockedSince, now).set(keys::lastTapAt, now);
  c.set(keys::lastTapKind, std::string(rawValue(TapKind::lock))).remove(keys::stopRequest.name);
  defaults_.commit(std::move(c));

  planning_.ensureScheduled(now);
  // Read again after the commit, so the rules and the tap moment are the ones just stored.
  const Snapshot stored = defaults_.snapshot();
  const ZuveziRules r = SessionStore::rules(stored);
  // A release counts from the tap point, which has just moved.
  if (const std::optional<Session> s = SessionStore::session(stored);
      s && r.end().isRelease() && s->usesTapPoint()) {
    // The old end is stopped before the new one is scheduled; the other way round the stop would
    // hit the new one.
    planning_.stopActivity(names::endName);
    planning_.scheduleEnd(now);
    planning_.startPlanning();
  }
  // Locking during a pause passes false: the lock is stored, but the session does not ask for the
  // shield until a block.
  planning_.settle(r.phase(*begun, now).isBlock(), now);
}

// Takes off the lock while the session runs on: active and start are not touched. The tap goes
// too, so nothing counts from it any more.
void SessionLife::lockOff() {
  Changes c;
  SessionStore::freezeChanges(defaults_.snapshot(), c);
  c.set(keys::locked, false);
  for (const std::string_view name :
       {keys::lockedSince.name, keys::lastTapAt.name, keys::lastTapKind.name, keys::stopRequest.name}) {
    c.remove(name);
  }
  defaults_.commit(std::move(c));

  // No moment is handed in, so the trusted clock is asked for one.
  planning_.settle(false, trusted_.trustedNow());
  // A release counts from the tap that was just removed, so the notifications are planned anew.
  if (SessionStore::rules(defaults_.snapshot()).end().isRelease()) planning_.startPlanning();
}

// Carries out one decision of the rules and answers what came of it. The visit picks the branch by
// type, and the static_assert in the last one stops the build when a new kind of decision is not
// handled.
Outcome SessionLife::apply(const Decision& decision, Date now) {
  // The course is named only while the whole session was spent on it.
  const auto stopAt = [this](Date end, bool early) {
    // Taken before finish, which clears the session. A stored part start means that the course
    // changed on the way, so no course is named.
    const Snapshot stored = defaults_.snapshot();
    std::optional<std::string> course;
    if (!stored.exists(keys::partStart.name)) course = stored.get(keys::courseName);
    const std::int64_t minutes = ending_.finish(end, early, true);
    return Outcome::stopped(minutes, std::move(course));
  };
  return std::visit(
      [&](const auto& d) -> Outcome {
        using Case = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<Case, Decision::Choose>) {
          Changes c;
          // The choice is stored with the session's id, which ties it to this session.
          c.set(keys::choiceAt, now).set(keys::choiceSession, defaults_.get(keys::sessionId));
          defaults_.commit(std::move(c));
          return Outcome::choose();
        } else if constexpr (std::is_same_v<Case, Decision::Stop>) {
          return stopAt(now, d.early);
        } else if constexpr (std::is_same_v<Case, Decision::StopAt>) {
          return stopAt(d.at, d.early);
        } else if constexpr (std::is_same_v<Case, Decision::Wait>) {
          const std::optional<Date> asked = defaults_.get(keys::stopRequest);
          // After a request at 12:00, one at 12:04 is the same and keeps the first moment; one at
          // 12:06 starts afresh. A stored moment later than now, as after a clock set back, does
          // not hold.
          const bool holds = asked && *asked <= now && secondsBetween(*asked, now) <= stopRequestHolds;
          if (!holds) defaults_.set(keys::stopRequest, now);
          return Outcome::wait(wholeSeconds(d.seconds));
        } else if constexpr (std::is_same_v<Case, Decision::Locked>) {
          return Outcome::locked(d.minutes);
        } else if constexpr (std::is_same_v<Case, Decision::Resume>) {
          breaks_.resume(now);
          return Outcome::resumed();
        } else if constexpr (std::is_same_v<Case, Decision::Undo>) {
          // With keep false no record is written and the minutes are dropped, so the session
          // leaves no trace for the app side.
          ending_.finish(now, true, false);
          return Outcome::undone();
        } else if constexpr (std::is_same_v<Case, Decision::LockOff>) {
          lockOff();
          return Outcome::lockOff();
        } else {
          // A start or a lock is carried out by the caller before it gets here.
          static_assert(std::is_same_v<Case, Decision::Start> || std::is_same_v<Case, Decision::LockOn>);
          return Outcome::needsSetup();
        }
      },
      decision.value);
}

Outcome SessionLife::release(const std::optional<Decision>& stop, Date now) {
  // The routines are paused first, so that the settling inside the stop already finds them paused.
  planning_.pauseRoutines(now);
  std::optional<Outcome::Stopped> stopped;
  if (stop) {
    const Outcome outcome = apply(*stop, now);
    // Only a stop is reported on. Another decision is still carried out, but its outcome is left
    // out of the answer.
    if (const auto* s = outcome.get<Outcome::Stopped>()) stopped = *s;
  }
  // Settled here as well, because without a stop nothing above has adjusted the shield to the
  // pause.
  planning_.settle(now, false);
  return Outcome::released(std::move(stopped), planning_.nextRoutineBegin(now));
}

}  // namespace vamsu::lock
