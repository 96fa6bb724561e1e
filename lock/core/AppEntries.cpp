// What the app side asks of the lock without a touch: the defaults for the
// next session, starting, locking, taking over and stopping sessions, their
// course and task, and the finished sessions it collects.
#include "lock/core/AppEntries.h"

#include <algorithm>

#include "lock/core/Breaks.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/Selection.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionLife.h"
#include "lock/core/SessionStore.h"
#include "lock/core/Touchpoints.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

constexpr double day = 86400;
constexpr std::int64_t shortestBlock = 15;
// A change of course within the first minute records nothing.
constexpr double shortestPart = 60;

// Minutes count for each kind, so two ends of the same kind but different length are different.
bool sameEnd(const End& a, const End& b) { return a.kind() == b.kind() && a.minutes() == b.minutes(); }

void setPair(ZuveziDefaults::Changes& changes, const Key<std::string>& id, const Key<std::string>& name,
             const IdAndName& pair) {
  changes.set(id, pair.id).set(name, pair.name);
}

using Snapshot = ZuveziDefaults::Snapshot;
using Changes = ZuveziDefaults::Changes;

}  // namespace

AppEntries::AppEntries(ZuveziDefaults& defaults, Touchpoints& touchpoints, Selection& selection, SessionEnd& ending,
                       Breaks& breaks, SessionLife& life, PlanningLink& planning)
    : defaults_(defaults),
      touchpoints_(touchpoints),
      selection_(selection),
      ending_(ending),
      breaks_(breaks),
      life_(life),
      planning_(planning) {}

// Only collects into changes; the caller commits, so block and pause are stored together. A block
// below 1 sets both to 0 and ignores the given pause. Otherwise a block of 10 is raised to 15, a
// given pause of 0 becomes 1, and a missing pause is derived from the raised block, not from the
// one asked for.
void AppEntries::planBlockChanges(const Snapshot& stored, std::int64_t block, std::optional<std::int64_t> pause,
                                  Changes& changes) {
  SessionStore::freezeChanges(stored, changes);
  if (block < 1) {
    changes.set(keys::planBlock, std::int64_t{0}).set(keys::planPause, std::int64_t{0});
    return;
  }
  const std::int64_t kept = std::max(shortestBlock, block);
  changes.set(keys::planBlock, kept);
  changes.set(keys::planPause, pause ? std::max<std::int64_t>(1, *pause) : ZuveziRules::pauseFor(kept));
}

void AppEntries::setPlanBlock(std::int64_t block, std::optional<std::int64_t> pause) {
  Changes c;
  planBlockChanges(defaults_.snapshot(), block, pause, c);
  defaults_.commit(std::move(c));
}

// The result speaks for end and fixed alone: false means a held lock refused a change to them.
// Block and pause are stored either way, so a false result does not mean nothing was written.
bool AppEntries::configure(std::optional<std::int64_t> block, std::optional<std::int64_t> pause,
                           std::optional<End> end, std::optional<bool> fixed, Date now) {
  bool result = true;
  bool write = false;
  if (end || fixed) {
    ending_.recover(now);
    // Read after recover, so the held test sees anything that call stored.
    const Snapshot stored = defaults_.snapshot();
    if (SessionStore::rules(stored).held(SessionStore::session(stored), planning_.routineLock(now), now)) {
      // A held lock keeps its end and fixed flag; asking for what is already
      // set is no refusal.
      const End current(stored.get(keys::planEndKind).value_or(std::string()), stored.integer(keys::planEndMinutes));
      // A value that was not passed counts as agreeing. With a held lock, asking for the current
      // end and no fixed flag returns true, while also asking for the other fixed flag returns
      // false.
      result = (!end || sameEnd(*end, current)) && (!fixed || *fixed == stored.flag(keys::planFixed));
    } else {
      write = true;
    }
  }

  const Snapshot stored = defaults_.snapshot();
  Changes c;
  if (block) {
    planBlockChanges(stored, *block, pause, c);
  } else if (pause) {
    // A pause without a block changes the pause alone and leaves the stored block as it is.
    SessionStore::freezeChanges(stored, c);
    c.set(keys::planPause, std::max<std::int64_t>(1, *pause));
  }
  for (const AnyKey& old : {keys::quietTapOut, keys::tapOff, keys::deep, keys::withinMinute}) c.remove(old.name);
  if (write && end) {
    switch (end->kind()) {
      case End::Kind::release:
        c.set(keys::planEndKind, "vrij").set(keys::planEndMinutes, end->minutes());
        break;
      case End::Kind::stop:
        c.set(keys::planEndKind, "af").set(keys::planEndMinutes, end->minutes());
        break;
      case End::Kind::none:
        // No end is stored as a missing kind with 0 minutes, which is how the comparison above
        // reads it back: an empty kind and its minutes.
        c.remove(keys::planEndKind.name).set(keys::planEndMinutes, std::int64_t{0});
        break;
    }
  }
  if (write && fixed) c.set(keys::planFixed, *fixed);
  defaults_.commit(std::move(c));
  return result;
}

void AppEntries::keepGoing() { defaults_.remove(keys::stopRequest.name); }

// Returns nothing when a session is already active. Otherwise it first settles the start time and
// the kind of lock, then lets life_.begin create the session, and finally adds the keys that mark
// an app start and the soft or strict form.
std::optional<Outcome> AppEntries::startFromApp(std::optional<IdAndName> course, std::optional<IdAndName> task,
                                                std::optional<std::string> id, std::optional<Date> begun,
                                                bool locked, bool soft, Date now) {
  ending_.recover(now);
  if (defaults_.flag(keys::active)) return std::nullopt;

  // The app may start a session up to a day back.
  Date at = now;
  // A begin in the future, or a full day or more ago, is replaced by now: 23 hours back is kept,
  // exactly 24 hours back is not.
  if (begun && *begun <= now && secondsBetween(*begun, now) < day) at = *begun;

  const bool point = !touchpoints_.known().empty() || Touchpoints::cameraPaired();
  const bool shield = selection_.canShield();
  AppTap mode = AppTap::tagOnly;
  bool lock = false;
  if (soft && shield) {
    AppTap asked = touchpoints_.appTapMode();
    // Strict out without a known touchpoint or paired camera falls back to tagOnly, so the lock is
    // then decided by the rule below.
    if (asked == AppTap::strictOut && !point) asked = AppTap::tagOnly;
    if (asked != AppTap::tagOnly) {
      mode = asked;
      lock = true;
    }
  }
  if (mode == AppTap::tagOnly) {
    // In this mode a lock must be asked for, have something to shield, and have a way out: a
    // touchpoint, a paired camera or a planned end.
    lock = locked && shield && (point || SessionStore::planRules(defaults_.snapshot()).end().kind() != End::Kind::none);
  }

  defaults_.remove(keys::sessionTouchpoint.name);
  life_.begin(now, {.at = at,
                    .locked = lock,
                    .source = "app",
                    .tapped = false,
                    .course = std::move(course),
                    .task = std::move(task),
                    .id = std::move(id)});
  Changes c;
  // Tests whether a begin was passed, not whether it was used, so a begin that was replaced by now
  // still leaves appStart unset.
  if (!begun) c.set(keys::appStart, now);
  if (mode == AppTap::free) c.set(keys::sessionSoft, true);
  if (mode == AppTap::strictOut) c.set(keys::sessionStrict, true);
  if (!c.empty()) defaults_.commit(std::move(c));
  // The course name is read back from the store after begin rather than taken from the argument,
  // which was moved away.
  return Outcome::started(defaults_.get(keys::courseName), lock);
}

// Nothing is returned when there is no session or the rules do not allow the lock; needsSetup
// means the lock would be allowed but lacks a touchpoint or paired camera, or something to shield.
std::optional<Outcome> AppEntries::lockFromApp(Date now) {
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return std::nullopt;
  if (!SessionStore::rules(stored).canLockFromApp(*s, now)) return std::nullopt;
  if ((touchpoints_.known().empty() && !Touchpoints::cameraPaired()) || !selection_.canShield()) {
    return Outcome::needsSetup();
  }
  life_.lockOn(now);
  return Outcome::lockOn();
}

// Gives the running session another id and an earlier or equal start, then rebuilds the schedules
// around them. The checks come before the first change, so a false result leaves the session's
// start, id, block and course as recover left them.
bool AppEntries::adopt(const std::string& id, Date begun, std::optional<Date> part, std::int64_t block,
                       std::optional<std::int64_t> pause, const IdAndName& course, const IdAndName& task,
                       Date now) {
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Date> own = stored.get(keys::start);
  if (!stored.flag(keys::active) || !own || id.empty() || begun > *own) return false;
  if (secondsBetween(begun, now) >= day) return false;

  Changes c;
  c.set(keys::start, begun).set(keys::sessionId, id);
  if (block < 1) {
    c.set(keys::sessionBlock, std::int64_t{0}).set(keys::sessionPause, std::int64_t{1});
  } else {
    const std::int64_t kept = std::max(shortestBlock, block);
    // A block under 15 loses its given pause too: block 10 with pause 3 becomes 15 with
    // pauseFor(15). Block 25 with pause 0 keeps 25 and gets a pause of 1.
    const std::int64_t p = (block < shortestBlock || !pause) ? ZuveziRules::pauseFor(kept) : *pause;
    c.set(keys::sessionBlock, kept).set(keys::sessionPause, std::max<std::int64_t>(1, p));
  }
  // The running part must begin after the session and not in the future; otherwise the key is
  // removed, and setCourse then counts the part from the session start.
  if (part && *part > begun && *part <= now) {
    c.set(keys::partStart, *part);
  } else {
    c.remove(keys::partStart.name);
  }
  setPair(c, keys::courseId, keys::courseName, course);
  setPair(c, keys::taskId, keys::taskName, task);
  c.remove(keys::stopRequest.name);
  if (stored.get(keys::lastTapKind) == rawValue(TapKind::start)) {
    c.set(keys::lastTapKind, std::string(rawValue(TapKind::lock)));
  }
  defaults_.commit(std::move(c));

  // Monitoring is stopped before the new schedules are made; in the other order the stop could
  // take them down as well.
  planning_.stopMonitoring();
  planning_.markPlanned();
  // A fresh snapshot, because the shield and the phases must follow the values just committed.
  const Snapshot after = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(after);
  const ZuveziRules r = SessionStore::rules(after);
  bool shield = false;
  if (s) {
    // Break time moves the start later for this test: a start at 10:00 with 300 break seconds is
    // treated as 10:05.
    const Date shifted = s->start + Seconds(r.breakSeconds(*s, now));
    shield = r.locksAtBlockStart(s, now) && r.phase(shifted, now).isBlock();
  }
  planning_.settle(shield, now);
  if (r.blockMinutes() > 0) {
    const Phase phase = r.phase(begun, now);
    // Schedules two blocks in a row. In block 2 these are 2 and 3; in the pause with index 2 the
    // block is over, so they are 3 and 4.
    const std::int64_t n = phase.index + (phase.isPause() ? 1 : 0);
    planning_.scheduleBlock(n, begun, now);
    planning_.scheduleBlock(n + 1, begun, now);
  }
  planning_.scheduleCap(begun, now);
  planning_.scheduleEnd(now);
  breaks_.scheduleBreakEnd(now);
  planning_.startPlanning();
  return true;
}

// Without an active session nothing changes. Otherwise the time so far may be recorded as a
// finished part before the new course, and the task if given, are stored.
void AppEntries::setCourse(std::optional<std::string> id, std::optional<std::string> name,
                           std::optional<IdAndName> task, Date now) {
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Date> begun = stored.get(keys::start);
  if (!stored.flag(keys::active) || !begun) return;

  // A missing id and an empty id count as the same, so clearing a course that was not set is no
  // change.
  const bool courseChanges = id.value_or(std::string()) != stored.get(keys::courseId).value_or(std::string());
  const bool taskChanges =
      task && task->id.value_or(std::string()) != stored.get(keys::taskId).value_or(std::string());
  if (courseChanges || taskChanges) {
    const Date from = stored.get(keys::partStart).value_or(*begun);
    // A new course splits at the point the rules give, a new task alone splits at now. Taking the
    // later of that and the part's start keeps the part from having a negative length.
    const Date split = later(courseChanges ? SessionStore::rules(stored).splitPoint(*begun, now) : now, from);
    // Measured from the session start, not the part start. With a start at 10:00:00 and a split at
    // 10:00:40, nothing is recorded and partStart stays, so those 40 seconds go on under the new
    // course.
    if (secondsBetween(*begun, split) >= shortestPart) {
      // record is passed no course or task, so it has to run before the commit below replaces the
      // stored names.
      ending_.record(from, split, false);
      defaults_.set(keys::partStart, split);
    }
  }

  Changes c;
  setPair(c, keys::courseId, keys::courseName, IdAndName{std::move(id), std::move(name)});
  if (task) setPair(c, keys::taskId, keys::taskName, *task);
  defaults_.commit(std::move(c));
  planning_.startPlanning();
}

// Resumes just a soft session that is on a break at now; in other cases it returns nothing and
// leaves the break alone.
std::optional<Outcome> AppEntries::resumeFromApp(Date now) {
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s || !s->soft || !SessionStore::rules(stored).onBreak(*s, now)) return std::nullopt;
  breaks_.resume(now);
  return Outcome::resumed();
}

// The rules decide whether and how the session may stop, and life_ carries that out. Nothing is
// returned when they give no decision.
std::optional<Outcome> AppEntries::stopFromApp(Date now) {
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Decision> d = SessionStore::rules(stored).stop(SessionStore::session(stored), now);
  if (!d) return std::nullopt;
  return life_.apply(*d, now);
}

}  // namespace vamsu::lock
