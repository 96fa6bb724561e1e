// Beginning a session, locking and unlocking within it, and carrying out the
// rules' decisions.
#include <cmath>
#include <limits>
#include <type_traits>

#include "lock/core/NewId.h"
#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// A stop request stays while the user is told to wait: a later request within
// this many seconds is the same one.
constexpr double stopRequestHolds = 300;

// The rules of a meal at the table: one long block, ended after 130 minutes.
ZuveziRules tableRules() { return ZuveziRules(240, 15, End::stop(130)); }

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

}  // namespace

void ZuveziCore::freezeChanges(const Snapshot& stored, Changes& changes) {
  if (!stored.flag(keys::active) || stored.exists(keys::sessionBlock.name)) return;
  const ZuveziRules planned = rules(stored);
  changes.set(keys::sessionBlock, planned.blockMinutes()).set(keys::sessionPause, planned.pauseMinutes());
}

void ZuveziCore::freezeSessionLength() {
  Changes changes;
  freezeChanges(defaults.snapshot(), changes);
  defaults.commit(std::move(changes));
}

void ZuveziCore::begin(Date now, const Begin& how) {
  const Snapshot stored = defaults.snapshot();
  const Date begun = how.at.value_or(now);
  const ZuveziRules r = how.table ? tableRules() : planRules(stored);
  const IdAndName course = how.course ? *how.course : planCourse(stored, now);
  const IdAndName task = how.task ? *how.task : planTask(stored, now);
  const bool fixed = !how.table && stored.flag(keys::planFixed);

  // One write: a process that dies here leaves the old state or the whole
  // new session, never a session without its rules.
  Changes c;
  c.set(keys::active, true).set(keys::start, begun);
  c.set(keys::sessionId, how.id ? *how.id : newId());
  c.set(keys::sessionBlock, r.blockMinutes()).set(keys::sessionPause, r.pauseMinutes());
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
    c.set(keys::lastTapAt, now)
        .set(keys::lastTapKind, std::string(rawValue(how.tapped ? TapKind::start : TapKind::lock)));
  } else {
    c.remove(keys::lastTapAt.name).remove(keys::lastTapKind.name);
  }
  for (const std::string_view name :
       {keys::stopRequest.name, keys::partStart.name, keys::appStart.name, keys::sessionSoft.name,
        keys::sessionStrict.name, keys::sessionBreaks.name, keys::choiceAt.name, keys::choiceSession.name}) {
    c.remove(name);
  }
  setPair(c, keys::courseId, keys::courseName, course);
  setPair(c, keys::taskId, keys::taskName, task);
  defaults.commit(std::move(c));

  stopMonitoring();
  markPlanned();
  const Phase phase = r.phase(begun, now);
  if (how.locked && phase.isBlock()) settle(true, now);
  if (r.blockMinutes() > 0) {
    const std::int64_t n = phase.index + (phase.isPause() ? 1 : 0);
    scheduleBlock(n, begun, now);
    scheduleBlock(n + 1, begun, now);
  }
  scheduleCap(begun, now);
  scheduleEnd(now);
  removePendingNotice(blockNotice);
}

void ZuveziCore::lockOn(Date now) {
  const Snapshot before = defaults.snapshot();
  const std::optional<Date> begun = before.get(keys::start);
  if (!before.flag(keys::active) || !begun) return;

  Changes c;
  freezeChanges(before, c);
  c.set(keys::locked, true).set(keys::lockedSince, now).set(keys::lastTapAt, now);
  c.set(keys::lastTapKind, std::string(rawValue(TapKind::lock))).remove(keys::stopRequest.name);
  defaults.commit(std::move(c));

  ensureScheduled(now);
  const Snapshot stored = defaults.snapshot();
  const ZuveziRules r = rules(stored);
  // A release counts from the tap point, which has just moved.
  if (const std::optional<Session> s = session(stored); s && r.end().isRelease() && s->usesTapPoint()) {
    stopActivity(endName);
    scheduleEnd(now);
    startPlanning();
  }
  settle(r.phase(*begun, now).isBlock(), now);
}

void ZuveziCore::lockOff() {
  Changes c;
  freezeChanges(defaults.snapshot(), c);
  c.set(keys::locked, false);
  for (const std::string_view name :
       {keys::lockedSince.name, keys::lastTapAt.name, keys::lastTapKind.name, keys::stopRequest.name}) {
    c.remove(name);
  }
  defaults.commit(std::move(c));

  settle(false, trustedNow());
  if (rules().end().isRelease()) startPlanning();
}

Outcome ZuveziCore::apply(const Decision& decision, Date now) {
  // The course is named only while the whole session was spent on it.
  const auto stopAt = [this](Date end, bool early) {
    const Snapshot stored = defaults.snapshot();
    std::optional<std::string> course;
    if (!stored.exists(keys::partStart.name)) course = stored.get(keys::courseName);
    const std::int64_t minutes = finish(end, early, true);
    return Outcome::stopped(minutes, std::move(course));
  };
  return std::visit(
      [&](const auto& d) -> Outcome {
        using Case = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<Case, Decision::Choose>) {
          Changes c;
          c.set(keys::choiceAt, now).set(keys::choiceSession, defaults.get(keys::sessionId));
          defaults.commit(std::move(c));
          return Outcome::choose();
        } else if constexpr (std::is_same_v<Case, Decision::Stop>) {
          return stopAt(now, d.early);
        } else if constexpr (std::is_same_v<Case, Decision::StopAt>) {
          return stopAt(d.at, d.early);
        } else if constexpr (std::is_same_v<Case, Decision::Wait>) {
          const std::optional<Date> asked = stopAsked();
          const bool holds = asked && *asked <= now && secondsBetween(*asked, now) <= stopRequestHolds;
          if (!holds) defaults.set(keys::stopRequest, now);
          return Outcome::wait(wholeSeconds(d.seconds));
        } else if constexpr (std::is_same_v<Case, Decision::Locked>) {
          return Outcome::locked(d.minutes);
        } else if constexpr (std::is_same_v<Case, Decision::Resume>) {
          resume(now);
          return Outcome::resumed();
        } else if constexpr (std::is_same_v<Case, Decision::Undo>) {
          finish(now, true, false);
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

Outcome ZuveziCore::release(const std::optional<Decision>& stop, Date now) {
  pauseRoutines(now);
  std::optional<Outcome::Stopped> stopped;
  if (stop) {
    const Outcome outcome = apply(*stop, now);
    if (const auto* s = outcome.get<Outcome::Stopped>()) stopped = *s;
  }
  settle(now, false);
  return Outcome::released(std::move(stopped), nextRoutineBegin(now));
}

void ZuveziCore::resume(Date now) {
  std::vector<Break> list = breaks();
  for (Break& b : list) {
    if (b.runsAt(now)) b.until = now;
  }
  saveBreaks(list);
  stopActivity(breakName);

  const Snapshot stored = defaults.snapshot();
  const ZuveziRules r = rules(stored);
  // The end moves with the break time, which has just changed.
  if (r.end().isStop()) {
    stopActivity(endName);
    scheduleEnd(now);
  }
  settle(r.shieldWanted(session(stored), std::nullopt, now), now);
  startPlanning();
}

void ZuveziCore::recover(Date now) {
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return;
  if (const std::optional<Date> due = rules(stored).overdueStop(*s, now)) finish(*due, false, true);
}

}  // namespace vamsu::lock
