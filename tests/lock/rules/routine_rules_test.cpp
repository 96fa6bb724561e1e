/*
 * Checks how a routine lock changes the answers that ZuveziRules gives for a session alone. The
 * overloads tested here take an optional session and an optional routine: a tap may release the
 * routine, and held, shieldWanted and choosing let the routine hold where the session would not.
 * shieldToSet compares the routine now with the one expected soon and may answer that the shield
 * should be left as it is. Cases without a routine check that the session's own rule still
 * applies.
 */
#include <gtest/gtest.h>

#include "tests/lock/rules/RulesTesting.h"

namespace vamsu::lock {
namespace {

using namespace testing;

// The arguments are block minutes, pause minutes and the end rule. Here blocks run from 0 to 25
// and 30 to 55, with pauses between; a block of 0 has no pauses.
const ZuveziRules rhythm(25, 5, End::none());
const ZuveziRules endless(0, 0, End::none());
const ZuveziRules fixedHour(0, 0, End::stop(60));
const RoutineLock routine{at(-60), std::nullopt};

// A fixed session counts down only together with a stop rule, as in fixedHour.
Session fixedSession() {
  Session s = tappedSession();
  s.fixed = true;
  return s;
}

TEST(RoutineTap, ReleasesTheRoutineUnlessTheSessionRefuses) {
  Session onBreak = tappedSession();
  onBreak.breaks = {{at(5), at(15)}};
  Session lockTap = tappedSession();
  // The case looks at 630 s, 30 s after this tap, which is still within the minute in which a lock
  // tap can be taken back.
  lockTap.lastTap = at(10);
  lockTap.lastTapKind = TapKind::lock;
  // Under a routine, a choice and a lock-on both turn into a stop, or into an undo in the app
  // session's first minute. Resume and a running countdown do not release the routine: at 48 of 60
  // minutes the tap is refused with 12 left. Without a routine, the session's decision comes back
  // as plain.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    std::optional<Session> session;
    std::optional<RoutineLock> routine;
    Date now;
    RoutineTap expected;
  } cases[] = {
      {"routine, no session", endless, std::nullopt, routine, at(10), RoutineTap::release(std::nullopt)},
      {"a choice becomes a stop", endless, tappedSession(), routine, at(10), RoutineTap::release(Decision::stop(true))},
      {"stop", rhythm, tappedSession(), routine, at(27), RoutineTap::release(Decision::stop(false))},
      {"undo", endless, tappedSession(), routine, atSeconds(30), RoutineTap::release(Decision::undo())},
      {"lock off", endless, lockTap, routine, atSeconds(630), RoutineTap::release(Decision::lockOff())},
      {"lock on stops an app session", endless, appSession(), routine, at(5), RoutineTap::release(Decision::stop(true))},
      {"lock on in the app session's first minute", endless, appSession(), routine, atSeconds(20),
       RoutineTap::release(Decision::undo())},
      {"counting down", fixedHour, fixedSession(), routine, at(48), RoutineTap::locked(12)},
      {"resume", endless, onBreak, routine, at(10), RoutineTap::plain(Decision::resume())},
      {"no routine, no session", endless, std::nullopt, std::nullopt, at(10), RoutineTap::plain(Decision::start())},
      {"no routine, a choice", endless, tappedSession(), std::nullopt, at(10), RoutineTap::plain(Decision::choose(true))},
      {"no routine, counting down", fixedHour, fixedSession(), std::nullopt, at(48),
       RoutineTap::plain(Decision::locked(12))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.tap(c.session, c.routine, c.now), c.expected) << c.what;
}

TEST(Held, WhileARoutineOrAnUnfreedTouchpointSessionHolds) {
  Session soft = tappedSession();
  soft.soft = true;
  // The tapped session is freed 30 minutes in, so it holds at 10 and no longer at 30.
  const ZuveziRules release(0, 0, End::release(30));
  // A routine holds by itself, even beside a soft session that would not hold on its own.
  const struct {
    const char* what;
    std::optional<Session> session;
    std::optional<RoutineLock> routine;
    Date now;
    bool held;
  } cases[] = {
      {"routine alone", std::nullopt, routine, at(10), true},
      {"routine with a soft session", soft, routine, at(10), true},
      {"nothing", std::nullopt, std::nullopt, at(10), false},
      {"touchpoint session", tappedSession(), std::nullopt, at(10), true},
      {"touchpoint session released", tappedSession(), std::nullopt, at(30), false},
      {"soft session", soft, std::nullopt, at(10), false},
      {"app session", appSession(), std::nullopt, at(10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(release.held(c.session, c.routine, c.now), c.held) << c.what;
}

TEST(ShieldWanted, UpInBlocksOfALockedSessionOrUnderARoutine) {
  Session onBreak = tappedSession();
  onBreak.breaks = {{at(5), at(15)}};
  // The session asks for the shield only in its blocks, and a break takes it down as a pause does.
  // A routine keeps it up, so the pause at 27 gives true.
  const struct {
    const char* what;
    std::optional<Session> session;
    std::optional<RoutineLock> routine;
    Date now;
    bool wanted;
  } cases[] = {
      {"block", tappedSession(), std::nullopt, at(10), true},
      {"pause", tappedSession(), std::nullopt, at(27), false},
      {"break", onBreak, std::nullopt, at(10), false},
      {"not locked", appSession(), std::nullopt, at(10), false},
      {"nothing", std::nullopt, std::nullopt, at(10), false},
      {"routine in a pause", tappedSession(), routine, at(27), true},
  };
  for (const auto& c : cases) EXPECT_EQ(rhythm.shieldWanted(c.session, c.routine, c.now), c.wanted) << c.what;
}

TEST(RoutineChoosing, OnlyAddsAndShieldsUnderARoutine) {
  EXPECT_EQ(rhythm.choosing(std::nullopt, routine, at(10)), Choosing::addAndShield);
  // Minute 27 lies in a pause, where a session that is not fixed leaves the selection free.
  EXPECT_EQ(rhythm.choosing(tappedSession(), std::nullopt, at(27)), Choosing::free);
}

TEST(ShieldToSet, LeavesTheShieldAloneNearABoundary) {
  const RoutineLock soon{at(1), std::nullopt};
  // An empty result means the shield should not be touched. That happens within seconds of a
  // boundary, with 1490 and 1810 lying 10 s from the block edges at 1500 and 1800, and when the
  // answers for now and soon differ. A routine ending inside a block changes nothing, because the
  // session still wants the shield.
  const struct {
    const char* what;
    std::optional<Session> session;
    std::optional<RoutineLock> now;
    std::optional<RoutineLock> soon;
    Date at;
    std::optional<bool> expected;
  } cases[] = {
      {"10 s before a block ends", tappedSession(), std::nullopt, std::nullopt, atSeconds(1490), std::nullopt},
      {"10 s after a block starts", tappedSession(), std::nullopt, std::nullopt, atSeconds(1810), std::nullopt},
      {"inside a block", tappedSession(), std::nullopt, std::nullopt, at(10), true},
      {"inside a pause", tappedSession(), std::nullopt, std::nullopt, at(27), false},
      {"inside a pause, routine begins", tappedSession(), std::nullopt, soon, at(27), std::nullopt},
      {"inside a block, routine ends", tappedSession(), routine, std::nullopt, at(10), true},
      {"routine now and soon", std::nullopt, routine, routine, at(10), true},
      {"no session, routine begins", std::nullopt, std::nullopt, soon, at(10), std::nullopt},
      {"no session, routine ends", std::nullopt, routine, std::nullopt, at(10), std::nullopt},
      {"no session, no routine", std::nullopt, std::nullopt, std::nullopt, at(10), false},
      {"unlocked session", appSession(), std::nullopt, std::nullopt, at(10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(rhythm.shieldToSet(c.session, c.now, c.soon, c.at), c.expected) << c.what;
}

}  // namespace
}  // namespace vamsu::lock
