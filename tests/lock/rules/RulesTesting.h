/*
 * Gives rule tests readable failure output and a small set of shared moments and sessions.
 * GoogleTest finds a PrintTo overload through the namespace of the printed type, so these stand in
 * vamsu::lock beside the rule types and not in the testing namespace. They are inline because
 * several test files may include this header. The helpers below count from t0, so a table row can
 * say at(25) and a failure prints the moment as plain seconds since 1970.
 */
#pragma once

#include <ostream>
#include <type_traits>

#include "lock/rules/ZuveziRules.h"

// Readable failure messages for the rule values, and moments counted from one
// fixed origin so the tables read in minutes.
namespace vamsu::lock {

// Visits the alternative the decision holds and prints its name with its values; booleans appear
// as 0 or 1. The last branch catches whatever is not listed, so a newly added alternative would
// print as lockOff until it gets its own branch.
inline void PrintTo(const Decision& d, std::ostream* os) {
  std::visit(
      [os](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        // The choice is made at compile time for each alternative, so a branch may read fields
        // such as early that the others do not have.
        if constexpr (std::is_same_v<C, Decision::Choose>) *os << "choose(early: " << c.early << ")";
        else if constexpr (std::is_same_v<C, Decision::Stop>) *os << "stop(early: " << c.early << ")";
        else if constexpr (std::is_same_v<C, Decision::StopAt>) *os << "stopAt(" << secondsSince1970(c.at) << ", early: " << c.early << ")";
        else if constexpr (std::is_same_v<C, Decision::Wait>) *os << "wait(" << c.seconds << ")";
        else if constexpr (std::is_same_v<C, Decision::Locked>) *os << "locked(" << c.minutes << ")";
        else if constexpr (std::is_same_v<C, Decision::Start>) *os << "start";
        else if constexpr (std::is_same_v<C, Decision::Resume>) *os << "resume";
        else if constexpr (std::is_same_v<C, Decision::Undo>) *os << "undo";
        else if constexpr (std::is_same_v<C, Decision::LockOn>) *os << "lockOn";
        else *os << "lockOff";
      },
      d.value);
}

// The same pattern for the end of an interval. Here relock is the fallback that a new alternative
// would fall into.
inline void PrintTo(const IntervalEnd& e, std::ostream* os) {
  std::visit(
      [os](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, IntervalEnd::Finish>) *os << "finish(" << secondsSince1970(c.at) << ")";
        else if constexpr (std::is_same_v<C, IntervalEnd::BlockDone>) *os << "blockDone(unlock: " << c.unlock << ", plan: " << c.plan << ")";
        else if constexpr (std::is_same_v<C, IntervalEnd::Nothing>) *os << "nothing";
        else if constexpr (std::is_same_v<C, IntervalEnd::Release>) *os << "release";
        else *os << "relock";
      },
      e.value);
}

// get returns a null pointer when the tap holds another kind. The last branch dereferences without
// a test, which relies on Locked being the one kind left after Plain and Release.
inline void PrintTo(const RoutineTap& t, std::ostream* os) {
  if (const auto* p = t.get<RoutineTap::Plain>()) {
    *os << "plain(";
    PrintTo(p->decision, os);
    *os << ")";
  } else if (const auto* r = t.get<RoutineTap::Release>()) {
    *os << "release(";
    // A release need not carry a decision, and an absent one prints as none.
    if (r->stop) PrintTo(*r->stop, os);
    else *os << "none";
    *os << ")";
  } else {
    *os << "locked(" << t.get<RoutineTap::Locked>()->minutes << ")";
  }
}

// An endless block prints inf as its seconds left.
inline void PrintTo(const Phase& p, std::ostream* os) {
  *os << (p.isBlock() ? "block" : "pause") << "(index: " << p.index << ", secondsLeft: " << p.secondsLeft << ")";
}

// An empty block number marks the start of a pause; a filled one is the block that begins.
inline void PrintTo(const Switch& s, std::ostream* os) {
  *os << "Switch{" << secondsSince1970(s.at) << ", ";
  if (s.block) *os << "block " << *s.block;
  else *os << "pause";
  *os << "}";
}

inline void PrintTo(const Follow& f, std::ostream* os) {
  *os << "Follow{live: " << f.live << ", locked: " << f.locked << ", next: ";
  if (f.next) *os << secondsSince1970(*f.next);
  else *os << "none";
  *os << "}";
}

// Any value other than the two named ones prints as free.
inline void PrintTo(Choosing c, std::ostream* os) {
  *os << (c == Choosing::addOnly ? "addOnly" : c == Choosing::addAndShield ? "addAndShield" : "free");
}

}  // namespace vamsu::lock

namespace vamsu::lock::testing {

// 2023-11-14 22:13:20 UTC: any moment would do.
inline const Date t0 = dateFromSeconds(1'700'000'000.0);

// Fractions and negative values are allowed: at(54.5) is 3270 seconds after t0, and at(-5) lies
// before the session start.
inline Date at(double minutes) { return t0 + Seconds(minutes * 60.0); }
inline Date atSeconds(double seconds) { return t0 + Seconds(seconds); }

// A session started by a touchpoint tap at t0 that locked the apps at once.
inline Session tappedSession() {
  // Start, lock and last tap share one moment, and appStart keeps its default because the app did
  // not start this session.
  Session s;
  s.start = t0;
  s.lockedAt = t0;
  s.lastTap = t0;
  s.lastTapKind = TapKind::start;
  s.startedByTap = true;
  return s;
}

// A session the app started at t0 and never locked.
inline Session appSession() {
  // lockedAt and the tap fields keep their defaults, which is how an unlocked session without a
  // touch is represented.
  Session s;
  s.start = t0;
  s.appStart = t0;
  return s;
}

}  // namespace vamsu::lock::testing
