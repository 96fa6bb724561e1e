// What the app side asks of the lock without a touch: the defaults for the
// next session, starting, locking, taking over and stopping sessions, their
// course and task, and the finished sessions it collects.
#include <algorithm>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

constexpr double day = 86400;
constexpr std::int64_t shortestBlock = 15;
// A change of course within the first minute records nothing.
constexpr double shortestPart = 60;

bool sameEnd(const End& a, const End& b) { return a.kind() == b.kind() && a.minutes() == b.minutes(); }

void setPair(ZuveziDefaults::Changes& changes, const Key<std::string>& id, const Key<std::string>& name,
             const IdAndName& pair) {
  changes.set(id, pair.id).set(name, pair.name);
}

}  // namespace

void ZuveziCore::planBlockChanges(const Snapshot& stored, std::int64_t block, std::optional<std::int64_t> pause,
                                  Changes& changes) {
  freezeChanges(stored, changes);
  if (block < 1) {
    changes.set(keys::planBlock, std::int64_t{0}).set(keys::planPause, std::int64_t{0});
    return;
  }
  const std::int64_t kept = std::max(shortestBlock, block);
  changes.set(keys::planBlock, kept);
  changes.set(keys::planPause, pause ? std::max<std::int64_t>(1, *pause) : ZuveziRules::pauseFor(kept));
}

void ZuveziCore::setPlanBlock(std::int64_t block, std::optional<std::int64_t> pause) {
  Changes c;
  planBlockChanges(defaults.snapshot(), block, pause, c);
  defaults.commit(std::move(c));
}

bool ZuveziCore::configure(std::optional<std::int64_t> block, std::optional<std::int64_t> pause,
                           std::optional<End> end, std::optional<bool> fixed, Date now) {
  bool result = true;
  bool write = false;
  if (end || fixed) {
    recover(now);
    const Snapshot stored = defaults.snapshot();
    if (rules(stored).held(session(stored), routineLock(now), now)) {
      // A held lock keeps its end and fixed flag; asking for what is already
      // set is no refusal.
      const End current(stored.get(keys::planEndKind).value_or(std::string()), stored.integer(keys::planEndMinutes));
      result = (!end || sameEnd(*end, current)) && (!fixed || *fixed == stored.flag(keys::planFixed));
    } else {
      write = true;
    }
  }

  const Snapshot stored = defaults.snapshot();
  Changes c;
  if (block) {
    planBlockChanges(stored, *block, pause, c);
  } else if (pause) {
    freezeChanges(stored, c);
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
        c.remove(keys::planEndKind.name).set(keys::planEndMinutes, std::int64_t{0});
        break;
    }
  }
  if (write && fixed) c.set(keys::planFixed, *fixed);
  defaults.commit(std::move(c));
  return result;
}

void ZuveziCore::keepGoing() { defaults.remove(keys::stopRequest.name); }

std::optional<Outcome> ZuveziCore::startFromApp(std::optional<IdAndName> course, std::optional<IdAndName> task,
                                                std::optional<std::string> id, std::optional<Date> begun,
                                                bool locked, bool soft, Date now) {
  recover(now);
  if (defaults.flag(keys::active)) return std::nullopt;

  // The app may start a session up to a day back.
  Date at = now;
  if (begun && *begun <= now && secondsBetween(*begun, now) < day) at = *begun;

  const bool point = !known().empty() || cameraPaired();
  const bool shield = canShield();
  AppTap mode = AppTap::tagOnly;
  bool lock = false;
  if (soft && shield) {
    AppTap asked = appTapMode();
    if (asked == AppTap::strictOut && !point) asked = AppTap::tagOnly;
    if (asked != AppTap::tagOnly) {
      mode = asked;
      lock = true;
    }
  }
  if (mode == AppTap::tagOnly) {
    lock = locked && shield && (point || planRules().end().kind() != End::Kind::none);
  }

  defaults.remove(keys::sessionTouchpoint.name);
  begin(now, {.at = at,
              .locked = lock,
              .source = "app",
              .tapped = false,
              .course = std::move(course),
              .task = std::move(task),
              .id = std::move(id)});
  Changes c;
  if (!begun) c.set(keys::appStart, now);
  if (mode == AppTap::free) c.set(keys::sessionSoft, true);
  if (mode == AppTap::strictOut) c.set(keys::sessionStrict, true);
  if (!c.empty()) defaults.commit(std::move(c));
  return Outcome::started(defaults.get(keys::courseName), lock);
}

std::optional<Outcome> ZuveziCore::lockFromApp(Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return std::nullopt;
  if (!rules(stored).canLockFromApp(*s, now)) return std::nullopt;
  if ((known().empty() && !cameraPaired()) || !canShield()) return Outcome::needsSetup();
  lockOn(now);
  return Outcome::lockOn();
}

bool ZuveziCore::adopt(const std::string& id, Date begun, std::optional<Date> part, std::int64_t block,
                       std::optional<std::int64_t> pause, const IdAndName& course, const IdAndName& task,
                       Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Date> own = stored.get(keys::start);
  if (!stored.flag(keys::active) || !own || id.empty() || begun > *own) return false;
  if (secondsBetween(begun, now) >= day) return false;

  Changes c;
  c.set(keys::start, begun).set(keys::sessionId, id);
  if (block < 1) {
    c.set(keys::sessionBlock, std::int64_t{0}).set(keys::sessionPause, std::int64_t{1});
  } else {
    const std::int64_t kept = std::max(shortestBlock, block);
    const std::int64_t p = (block < shortestBlock || !pause) ? ZuveziRules::pauseFor(kept) : *pause;
    c.set(keys::sessionBlock, kept).set(keys::sessionPause, std::max<std::int64_t>(1, p));
  }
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
  defaults.commit(std::move(c));

  stopMonitoring();
  markPlanned();
  const Snapshot after = defaults.snapshot();
  const std::optional<Session> s = session(after);
  const ZuveziRules r = rules(after);
  bool shield = false;
  if (s) {
    const Date shifted = s->start + Seconds(r.breakSeconds(*s, now));
    shield = r.locksAtBlockStart(s, now) && r.phase(shifted, now).isBlock();
  }
  settle(shield, now);
  if (r.blockMinutes() > 0) {
    const Phase phase = r.phase(begun, now);
    const std::int64_t n = phase.index + (phase.isPause() ? 1 : 0);
    scheduleBlock(n, begun, now);
    scheduleBlock(n + 1, begun, now);
  }
  scheduleCap(begun, now);
  scheduleEnd(now);
  scheduleBreakEnd(now);
  startPlanning();
  return true;
}

void ZuveziCore::setCourse(std::optional<std::string> id, std::optional<std::string> name,
                           std::optional<IdAndName> task, Date now) {
  const Snapshot stored = defaults.snapshot();
  const std::optional<Date> begun = stored.get(keys::start);
  if (!stored.flag(keys::active) || !begun) return;

  const bool courseChanges = id.value_or(std::string()) != stored.get(keys::courseId).value_or(std::string());
  const bool taskChanges =
      task && task->id.value_or(std::string()) != stored.get(keys::taskId).value_or(std::string());
  if (courseChanges || taskChanges) {
    const Date from = stored.get(keys::partStart).value_or(*begun);
    const Date split = later(courseChanges ? rules(stored).splitPoint(*begun, now) : now, from);
    if (secondsBetween(*begun, split) >= shortestPart) {
      record(from, split, false);
      defaults.set(keys::partStart, split);
    }
  }

  Changes c;
  setPair(c, keys::courseId, keys::courseName, IdAndName{std::move(id), std::move(name)});
  if (task) setPair(c, keys::taskId, keys::taskName, *task);
  defaults.commit(std::move(c));
  startPlanning();
}

PrefList ZuveziCore::pendingSessions() const {
  const PrefList list = defaults.list(keys::sessions);
  for (const PrefValue& entry : list) {
    if (!entry.is<PrefMap>()) return {};
  }
  return list;
}

void ZuveziCore::removeSessions(const std::vector<std::string>& ids) {
  PrefList kept;
  for (const PrefValue& entry : defaults.list(keys::sessions)) {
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
  defaults.set(keys::sessions, std::move(kept));
}

std::optional<Outcome> ZuveziCore::resumeFromApp(Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s || !s->soft || !rules(stored).onBreak(*s, now)) return std::nullopt;
  resume(now);
  return Outcome::resumed();
}

std::optional<Outcome> ZuveziCore::stopFromApp(Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Decision> d = rules(stored).stop(session(stored), now);
  if (!d) return std::nullopt;
  return apply(*d, now);
}

}  // namespace vamsu::lock
