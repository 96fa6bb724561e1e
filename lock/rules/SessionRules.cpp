// The rules about one running session: breaks, release, taps, stops, the
// selection and the ends to plan.
#include <algorithm>
#include <limits>

#include "lock/rules/Minutes.h"
#include "lock/rules/ZuveziRules.h"

namespace vamsu::lock {
namespace {

constexpr Seconds minute{60.0};
constexpr Seconds day{24.0 * 60.0 * 60.0};

// A since that lies after now gives false, and so does an elapsed time of exactly span.
bool within(Seconds span, Date since, Date now) {
  const Seconds elapsed = now - since;
  return Seconds(0) <= elapsed && elapsed < span;
}

bool withinAMinute(Date since, Date now) { return within(minute, since, now); }

Seconds minutes(std::int64_t count) { return Seconds(static_cast<double>(count) * 60.0); }

}  // namespace

// The cycle of blocks and pauses stands still while a break runs.
Date ZuveziRules::shiftedOrigin(const Session& session, Date t) const {
  // With a start at 10:00 and a break from 10:20 to 10:30, the origin at 10:40 is 10:10, so the
  // cycle is 30 minutes in. During the break, origin and time advance together.
  return session.start + Seconds(breakSeconds(session, t));
}

Phase ZuveziRules::phaseAt(const Session& session, Date t) const { return phase(shiftedOrigin(session, t), t); }

bool ZuveziRules::earlyAt(const Session& session, Date t) const { return phaseAt(session, t).isBlock(); }

// Only meaningful for a stop rule: the start, all recorded break time and the
// stop minutes.
Date ZuveziRules::plannedStop(const Session& session) const {
  // Passing distantFuture counts each break in full, including time still to come. A start at
  // 10:00, a ten-minute break and 60 stop minutes give 11:10.
  return session.start + Seconds(breakSeconds(session, distantFuture())) + minutes(end_.minutes());
}

std::optional<Break> ZuveziRules::onBreak(const Session& session, Date now) const {
  for (const Break& b : session.breaks) {
    if (b.runsAt(now)) return b;
  }
  return std::nullopt;
}

double ZuveziRules::breakSeconds(const Session& session, Date upTo) const {
  double total = 0;
  for (const Break& b : session.breaks) {
    // Clips the break to the part between the session start and upTo. The 0.0 keeps a break that
    // has not begun, or ended before the start, from subtracting time.
    total += std::max(0.0, secondsBetween(later(session.start, b.from), earlier(upTo, b.until)));
  }
  return total;
}

bool ZuveziRules::released(const Session& session, Date now) const {
  if (!end_.isRelease() || !session.usesTapPoint()) return false;
  return now >= session.tapPointSince() + minutes(end_.minutes());
}

bool ZuveziRules::canLockFromApp(const Session& session, Date now) const {
  return !session.locked() || released(session, now);
}

bool ZuveziRules::locksAtBlockStart(const std::optional<Session>& session, Date now) const {
  return session && session->locked() && !released(*session, now) && !onBreak(*session, now);
}

// Applies only to a locked, fixed session under a stop rule, and only while its planned stop lies
// ahead; at that exact moment it no longer refuses.
std::optional<Decision> ZuveziRules::countdownLock(const Session& session, Date now) const {
  if (!end_.isStop() || !session.fixed || !session.locked()) return std::nullopt;
  const Date e = plannedStop(session);
  if (!(e > now)) return std::nullopt;
  return Decision::locked(minutesCovering(secondsBetween(now, e)));
}

bool ZuveziRules::breakOffered(const Session& session, Date now) const {
  if (session.table || !session.locked() || released(session, now) || onBreak(session, now)) return false;
  // Sessions with their own pauses get no break; one that fits in its first
  // block does.
  const bool oneBlock = blockMinutes_ < 1 || (end_.isStop() && blockMinutes_ >= end_.minutes());
  if (!oneBlock) return false;
  if (countdownLock(session, now)) return false;
  // Offers end two minutes before the 24-hour cap, so the two-minute window in breakAllowed closes
  // before it.
  return now < session.start + day - 2 * minute;
}

bool ZuveziRules::breakAllowed(const Session& session, std::optional<Date> offeredAt, Date now) const {
  if (!breakOffered(session, now)) return false;
  // A soft session that could be stopped outright may take a break without a prior offer.
  // Otherwise the offer must be less than two minutes old.
  if (session.soft) {
    const auto s = stop(session, now);
    if (s && s->is<Decision::Stop>()) return true;
  }
  return offeredAt && within(2 * minute, *offeredAt, now);
}

// The first matching case wins, so the order matters. A running break is resumed before the
// first-minute cases can undo anything, and the countdown is asked before the final stop, which
// would otherwise end a fixed session early.
Decision ZuveziRules::tap(const std::optional<Session>& session, Date now) const {
  if (!session) return Decision::start();
  const Session& s = *session;
  if (!s.usesTapPoint()) return Decision::lockOn();
  if (onBreak(s, now)) return Decision::resume();
  // A second tap within the first minute cancels the session.
  if (withinAMinute(s.start, now)) return Decision::undo();
  if (s.lastTapKind == TapKind::lock && s.lastTap && withinAMinute(*s.lastTap, now)) return Decision::lockOff();
  if (released(s, now)) return Decision::stop(earlyAt(s, now));
  if (auto countdown = countdownLock(s, now)) return *countdown;
  if (breakOffered(s, now)) return Decision::choose(earlyAt(s, now));
  return Decision::stop(earlyAt(s, now));
}

std::optional<Decision> ZuveziRules::stop(const std::optional<Session>& session, Date now) const {
  if (!session) return std::nullopt;
  const Session& s = *session;
  const bool holds = s.usesTapPoint() && !s.soft;
  const bool freed = holds && released(s, now);
  // Only a tap of the touchpoint can end a session it holds.
  const auto tapOnly = [&] { return countdownLock(s, now).value_or(Decision::locked(0)); };
  // Comes before the first-minute undo below, so a strict session is refused even right after its
  // start. A non-strict one can still be undone there if no tap started it.
  if (holds && s.strict && !freed) return tapOnly();
  const bool mustTap = holds && !freed;
  if (!s.startedByTap && s.lastTapKind != TapKind::start) {
    const Date since = s.appStart.value_or(s.start);
    if (withinAMinute(since, now)) {
      // When the session began before appStart, it is stopped at appStart instead of undone. With
      // a start at 10:00 and appStart at 10:30, a stop at 10:30:40 counts as 10:30, and early is
      // judged at that moment too.
      if (s.appStart && s.start < *s.appStart) return Decision::stopAt(*s.appStart, earlyAt(s, *s.appStart));
      return Decision::undo();
    }
  }
  if (mustTap) return tapOnly();
  if (withinAMinute(s.start, now)) return Decision::undo();
  if (auto countdown = countdownLock(s, now)) return *countdown;
  return Decision::stop(earlyAt(s, now));
}

Choosing ZuveziRules::choosing(const std::optional<Session>& session, Date now) const {
  if (!session || !session->locked() || released(*session, now)) return Choosing::free;
  const bool block = phaseAt(*session, now).isBlock();
  // Checked before soft, so a countdown also restricts a soft session. In a pause, adding stays
  // possible without the shield.
  if (countdownLock(*session, now)) return block ? Choosing::addAndShield : Choosing::addOnly;
  if (session->soft) return Choosing::free;
  return block ? Choosing::addAndShield : Choosing::free;
}

// Returns the moment the session was due to end, not the moment this is noticed: an 11:00 stop
// found at 13:00 still gives 11:00.
std::optional<Date> ZuveziRules::overdueStop(const Session& session, Date now) const {
  if (end_.isStop()) {
    const Date t = plannedStop(session);
    if (now >= t) return later(t, session.start);
  }
  const Date cap = session.start + day;
  if (now >= cap) return cap;
  return std::nullopt;
}

std::optional<Date> ZuveziRules::endToPlan(const Session& session, Date now) const {
  std::optional<Date> candidate;
  if (end_.isRelease() && session.usesTapPoint()) {
    candidate = session.tapPointSince() + minutes(end_.minutes());
  } else if (end_.isStop()) {
    candidate = plannedStop(session);
  }
  // An end within five seconds, or a day or more after the start, is not planned.
  if (candidate && *candidate > now + Seconds(5) && *candidate < session.start + day) return candidate;
  return std::nullopt;
}

std::optional<Date> ZuveziRules::breakEndToPlan(const Session& session, Date now) const {
  const auto running = onBreak(session, now);
  if (running && running->until > now + Seconds(5) && running->until < session.start + day) return running->until;
  return std::nullopt;
}

IntervalEnd ZuveziRules::intervalEnded(const Interval& interval, const Session& session, Date now) const {
  switch (interval.kind) {
    case Interval::Kind::block: {
      const Date origin = shiftedOrigin(session, now);
      if (!blockOver(interval.block, origin, now)) return IntervalEnd::nothing();
      // Caps the number near the top of the range, where adding 2 would overflow.
      const std::int64_t plan = interval.block < std::numeric_limits<std::int64_t>::max() - 2
                                    ? interval.block + 2
                                    : std::numeric_limits<std::int64_t>::max();
      // Looks 30 seconds ahead from the same origin, so a call just before the boundary already
      // sees the pause.
      return IntervalEnd::blockDone(phase(origin, now + Seconds(30)).isPause(), plan);
    }
    case Interval::Kind::cap:
      if (now >= session.start + day - minute) return IntervalEnd::finish(now);
      return IntervalEnd::nothing();
    case Interval::Kind::end:
      if (end_.isStop()) {
        const Date u = plannedStop(session);
        // Accepts a call up to 30 seconds early but finishes no sooner than planned: for 11:00:00,
        // a call at 10:59:40 finishes at 11:00:00 and one at 11:00:05 at 11:00:05.
        if (now >= u - Seconds(30)) return IntervalEnd::finish(later(u, now));
      }
      return released(session, now + Seconds(30)) ? IntervalEnd::release() : IntervalEnd::nothing();
    case Interval::Kind::breakEnd:
      if (!session.locked() || released(session, now)) return IntervalEnd::nothing();
      // A break still running 30 seconds from now is not over yet; one that ends sooner counts as
      // ended.
      return onBreak(session, now + Seconds(30)) ? IntervalEnd::nothing() : IntervalEnd::relock();
  }
  return IntervalEnd::nothing();
}

}  // namespace vamsu::lock
