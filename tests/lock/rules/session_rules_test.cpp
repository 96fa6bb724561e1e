/*
 * Checks the decisions ZuveziRules makes for a single session: what a tap or a stop from the app
 * does, when a break may be offered or taken, how freely the selection may change, and which
 * moments to plan or finish at. Each rule is called with a session and an explicit moment, so no
 * test waits or reads the clock. The sessions are copies of two shared starting points, changed by
 * small helpers, and the rules differ in block, pause and end. Many cases sit just on either side
 * of a limit to pin down whether it is inclusive.
 */
#include <gtest/gtest.h>

#include "tests/lock/rules/RulesTesting.h"

namespace vamsu::lock {
namespace {

using namespace testing;

// The arguments are block minutes, pause minutes and the end rule. This rhythm repeats every 30
// minutes, so 10 lies in a block and 27 in a pause.
const ZuveziRules rhythm(25, 5, End::none());
// A block of 0 minutes runs on without pauses, up to the 24 hour cap.
const ZuveziRules endless(0, 0, End::none());
const ZuveziRules fixedHour(0, 0, End::stop(60));
// A release rule frees the lock after 30 minutes but lets the session go on, where a stop rule
// ends it.
const ZuveziRules releaseHalfHour(25, 5, End::release(30));

Session fixedSession() {
  Session s = tappedSession();
  s.fixed = true;
  return s;
}

// Sets the moment and the kind together, because a tap's effect depends on both.
Session withLastTap(Session s, Date tap, TapKind kind) {
  s.lastTap = tap;
  s.lastTapKind = kind;
  return s;
}

// The break is added as given, with no check on its order or on overlap with others.
Session withBreak(Session s, Date from, Date until) {
  s.breaks.push_back({from, until});
  return s;
}

TEST(SessionView, DerivesTheTouchpointTie) {
  Session app = appSession();
  EXPECT_FALSE(app.usesTapPoint());
  // The moment falls back to the session's start, even when the session is not tied to the
  // touchpoint.
  EXPECT_EQ(app.tapPointSince(), t0);

  // The lock moment wins over the last tap, giving 3 and not 5. A lock tap without a lock still
  // sets the moment but does not tie the session, and a tap before the start is raised to the
  // start.
  const struct {
    const char* what;
    Session session;
    bool uses;
    Date since;
  } cases[] = {
      {"locked", [] { Session s = appSession(); s.lockedAt = at(3); s.lastTap = at(5); return s; }(), true, at(3)},
      {"started by tap", [] { Session s = appSession(); s.startedByTap = true; return s; }(), true, t0},
      {"last tap started it", withLastTap(appSession(), at(2), TapKind::start), true, at(2)},
      {"last tap locked it, not locked now", withLastTap(appSession(), at(2), TapKind::lock), false, at(2)},
      {"tap before the start", withLastTap(appSession(), at(-4), TapKind::start), true, t0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.session.usesTapPoint(), c.uses) << c.what;
    EXPECT_EQ(c.session.tapPointSince(), c.since) << c.what;
  }
}

TEST(Breaks, CountOnlyTheirTimeAfterTheStartAndBeforeTheMoment) {
  Session s = tappedSession();
  // The first break begins before the session and counts 5 of its 10 minutes. The last one runs
  // backwards and counts nothing.
  s.breaks = {{at(-5), at(5)}, {at(20), at(30)}, {at(50), at(40)}};
  // At 25 the sum is 300 s of the first break and 300 s of the second. The total stays at 900 s
  // however far ahead the moment lies.
  const std::pair<Date, double> cases[] = {
      {at(0), 0}, {at(3), 180}, {at(25), 600}, {at(60), 900}, {distantFuture(), 900},
  };
  for (const auto& [upTo, seconds] : cases) EXPECT_DOUBLE_EQ(rhythm.breakSeconds(s, upTo), seconds) << secondsBetween(t0, upTo);

  EXPECT_EQ(rhythm.onBreak(s, at(20)), (Break{at(20), at(30)}));
  // A break includes its first moment but not its last.
  EXPECT_EQ(rhythm.onBreak(s, at(30)), std::nullopt);
  EXPECT_EQ(rhythm.onBreak(s, at(45)), std::nullopt);
}

TEST(Release, FreesTheAppsMinutesAfterTheTouchpointMoment) {
  Session lockedLater = tappedSession();
  // The release counts from this lock and not from the start: 5 + 30 gives 35.
  lockedLater.lockedAt = at(5);
  // The rules are held by reference. A temporary written inside these braces lives as long as the
  // table, which would not hold if the rows were built through a function.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Session session;
    Date now;
    bool released;
  } cases[] = {
      {"before", releaseHalfHour, lockedLater, atSeconds(35 * 60 - 0.1), false},
      {"at", releaseHalfHour, lockedLater, at(35), true},
      {"not tied to the touchpoint", releaseHalfHour, appSession(), at(100), false},
      {"stop rule", ZuveziRules(25, 5, End::stop(30)), lockedLater, at(100), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rules.released(c.session, c.now), c.released) << c.what;
    // The app may lock again once the lock has been released.
    EXPECT_EQ(c.rules.canLockFromApp(c.session, c.now), c.released || !c.session.locked()) << c.what;
  }
}

TEST(LocksAtBlockStart, OnlyForALockedSessionThatIsNotFreedOrOnABreak) {
  // The released case is at 31, one minute after the 30 minute release.
  const struct {
    const char* what;
    std::optional<Session> session;
    Date now;
    bool locks;
  } cases[] = {
      {"no session", std::nullopt, at(10), false},
      {"not locked", appSession(), at(10), false},
      {"locked", tappedSession(), at(10), true},
      {"on a break", withBreak(tappedSession(), at(5), at(15)), at(10), false},
      {"released", tappedSession(), at(31), false},
  };
  for (const auto& c : cases) EXPECT_EQ(releaseHalfHour.locksAtBlockStart(c.session, c.now), c.locks) << c.what;
}

TEST(CountdownLock, CountsTheMinutesLeftOfAFixedLockedStopSession) {
  Session unfixed = tappedSession();
  Session unlocked = fixedSession();
  // Clearing the lock while keeping the fixed flag shows that both are needed.
  unlocked.lockedAt.reset();
  // Minutes left are rounded up, so 30 s count as 1. A break still to come already extends the
  // stop: 60 + 10 - 10 gives 60. At the end itself there is nothing left to count and the lock is
  // gone.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Session session;
    Date now;
    std::optional<Decision> expected;
  } cases[] = {
      {"10 minutes in", fixedHour, fixedSession(), at(10), Decision::locked(50)},
      {"30 s before the end", fixedHour, fixedSession(), atSeconds(3570), Decision::locked(1)},
      {"break time extends it", fixedHour, withBreak(fixedSession(), at(20), at(30)), at(10), Decision::locked(60)},
      {"at the end", fixedHour, fixedSession(), at(60), std::nullopt},
      {"not fixed", fixedHour, unfixed, at(10), std::nullopt},
      {"not locked", fixedHour, unlocked, at(10), std::nullopt},
      {"release rule", ZuveziRules(0, 0, End::release(60)), fixedSession(), at(10), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.countdownLock(c.session, c.now), c.expected) << c.what;
}

// The steps overlap, so their order decides. An unlocked app session is locked even in its first
// minute, and a break is resumed before an undo is considered. Then come the undo, taking back a
// lock tap, the release, the countdown, the offer of a break, and last a plain stop.
TEST(Tap, DecidesByTheFirstStepThatApplies) {
  // The flag in stop and choose tells whether the moment lies in a block: 31 does and 57 does not.
  // Both one-minute windows exclude their end, so 59.9 s is an undo and 60 s is not. A break is
  // offered only with more than 120 s left before the 24 hour cap. A stop after 25 minutes fits
  // the first block, so no pause would come and the tap gives a choice.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    std::optional<Session> session;
    Date now;
    Decision expected;
  } cases[] = {
      {"no session", endless, std::nullopt, at(0), Decision::start()},
      {"started from the app, never locked", endless, appSession(), atSeconds(10), Decision::lockOn()},
      {"during a break in the first minute", endless, withBreak(tappedSession(), atSeconds(10), at(5)),
       atSeconds(20), Decision::resume()},
      {"59.9 s after the start", endless, tappedSession(), atSeconds(59.9), Decision::undo()},
      {"60 s after the start", endless, tappedSession(), atSeconds(60), Decision::choose(true)},
      {"30 s after a lock tap", endless, withLastTap(tappedSession(), at(10), TapKind::lock), atSeconds(630),
       Decision::lockOff()},
      {"60 s after a lock tap", endless, withLastTap(tappedSession(), at(10), TapKind::lock), at(11),
       Decision::choose(true)},
      {"30 s after a start tap", endless, withLastTap(tappedSession(), at(10), TapKind::start), atSeconds(630),
       Decision::choose(true)},
      {"released in a block", releaseHalfHour, tappedSession(), at(31), Decision::stop(true)},
      {"released in a pause", releaseHalfHour, tappedSession(), at(57), Decision::stop(false)},
      {"fixed, 10 minutes in", fixedHour, fixedSession(), at(10), Decision::locked(50)},
      {"fixed, 30 s before the end", fixedHour, fixedSession(), atSeconds(3570), Decision::locked(1)},
      {"fixed, past its end", fixedHour, fixedSession(), at(61), Decision::choose(true)},
      {"endless, last moment a break is offered", endless, tappedSession(), atSeconds(24 * 3600 - 120.1),
       Decision::choose(true)},
      {"endless, too late for a break", endless, tappedSession(), atSeconds(24 * 3600 - 120), Decision::stop(true)},
      {"with pauses, in a block", rhythm, tappedSession(), at(10), Decision::stop(true)},
      {"with pauses, in a pause", rhythm, tappedSession(), at(27), Decision::stop(false)},
      {"fits in its first block", ZuveziRules(25, 5, End::stop(25)), tappedSession(), at(10), Decision::choose(true)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.tap(c.session, c.now), c.expected) << c.what;
}

// This is the stop asked for in the app, which the rules may refuse. Locked with 0 is a refusal
// without a countdown, while a fixed session reports the minutes left.
TEST(Stop, OnlyATapEndsASessionTheTouchpointHolds) {
  Session strict = tappedSession();
  strict.strict = true;
  Session strictFixed = fixedSession();
  strictFixed.strict = true;
  Session soft = tappedSession();
  soft.soft = true;
  Session adopted = appSession();  // taken over 24 min 45 s into a 25/5 session
  // At 1530 s the app has run for 45 s, still within a minute of its own start. The session is
  // then ended back at 1485 s, and the flag is true because that moment lies in the first block,
  // although 1530 s is already in the pause.
  adopted.appStart = atSeconds(1485);
  Session appLocked = appSession();
  // A lock set from the app can be undone during the session's first minute, here at 40 s. After
  // that only the touchpoint ends it.
  appLocked.lockedAt = atSeconds(20);
  appLocked.lastTap = atSeconds(20);
  appLocked.lastTapKind = TapKind::lock;

  // Strict refuses even in the first minute, where a soft session gets an undo. A release lifts
  // the strict hold as well.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Session session;
    Date now;
    std::optional<Decision> expected;
  } cases[] = {
      {"strict, in its first minute", endless, strict, atSeconds(10), Decision::locked(0)},
      {"strict and fixed", fixedHour, strictFixed, at(10), Decision::locked(50)},
      {"strict but released", releaseHalfHour, strict, at(31), Decision::stop(true)},
      {"held by the touchpoint", endless, tappedSession(), at(10), Decision::locked(0)},
      {"held, released", releaseHalfHour, tappedSession(), at(57), Decision::stop(false)},
      {"soft, in its first minute", endless, soft, atSeconds(30), Decision::undo()},
      {"soft, after its first minute", endless, soft, at(5), Decision::stop(true)},
      {"soft and fixed", fixedHour, [&] { Session s = soft; s.fixed = true; return s; }(), at(10),
       Decision::locked(50)},
      {"app start after the session start", rhythm, adopted, atSeconds(1530), Decision::stopAt(atSeconds(1485), true)},
      {"app start is the session start", rhythm, appSession(), atSeconds(30), Decision::undo()},
      {"no app start", rhythm, [] { Session s = appSession(); s.appStart.reset(); return s; }(), atSeconds(30),
       Decision::undo()},
      {"app session after its first minute", rhythm, appSession(), at(27), Decision::stop(false)},
      {"locked from the app in its first minute", endless, appLocked, atSeconds(40), Decision::undo()},
      {"locked from the app later", endless, appLocked, at(5), Decision::locked(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.stop(c.session, c.now), c.expected) << c.what;
  // Without a session there is nothing to stop, which differs from a refusal.
  EXPECT_EQ(endless.stop(std::nullopt, at(1)), std::nullopt);
}

// A break makes sense where the session has no pauses of its own ahead. The offer also depends on
// the lock, the end rule and the time left.
TEST(BreakOffer, OnlyForOneLockedBlockWithTimeLeft) {
  Session table = tappedSession();
  table.table = true;
  // With blocks of 25 minutes a stop at 25 falls in the first block and allows the offer, while 26
  // reaches past it. A countdown blocks the offer only until its end, so at 61 it is back.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Session session;
    Date now;
    bool offered;
  } cases[] = {
      {"endless and locked", endless, tappedSession(), at(10), true},
      {"meal table", endless, table, at(10), false},
      {"not locked", endless, appSession(), at(10), false},
      {"released", ZuveziRules(0, 0, End::release(5)), tappedSession(), at(10), false},
      {"on a break", endless, withBreak(tappedSession(), at(5), at(15)), at(10), false},
      {"its own pauses", rhythm, tappedSession(), at(10), false},
      {"stop after the first block", ZuveziRules(25, 5, End::stop(26)), tappedSession(), at(10), false},
      {"stop within the first block", ZuveziRules(25, 5, End::stop(25)), tappedSession(), at(10), true},
      {"counting down", fixedHour, fixedSession(), at(10), false},
      {"fixed but past its end", fixedHour, fixedSession(), at(61), true},
      {"two minutes before the cap", endless, tappedSession(), atSeconds(24 * 3600 - 120), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.breakOffered(c.session, c.now), c.offered) << c.what;
}

TEST(BreakAllowed, WithinTwoMinutesOfTheOfferOrAtOnceWhenSoft) {
  Session soft = tappedSession();
  soft.soft = true;
  // Starting from the soft session leaves the meal table flag as the only difference, which shows
  // that it outweighs soft.
  Session table = soft;
  table.table = true;
  const Date now = at(10);
  // An offer is valid for less than 120 s and may not lie after now. A soft session needs no
  // offer.
  const struct {
    const char* what;
    Session session;
    std::optional<Date> offeredAt;
    bool allowed;
  } cases[] = {
      {"offered 119 s ago", tappedSession(), now - Seconds(119), true},
      {"offered 120 s ago", tappedSession(), now - Seconds(120), false},
      {"offered later than now", tappedSession(), now + Seconds(1), false},
      {"never offered", tappedSession(), std::nullopt, false},
      {"soft, never offered", soft, std::nullopt, true},
      {"soft, its stop an undo, offered now",
       [&] {
         // Start and lock both move to 30 s before now, so a stop would be an undo; the break must
         // still be allowed.
         Session s = soft;
         s.start = now - Seconds(30);
         s.lockedAt = s.start;
         return s;
       }(),
       now, true},
      {"soft meal table", table, std::nullopt, false},
  };
  for (const auto& c : cases) EXPECT_EQ(endless.breakAllowed(c.session, c.offeredAt, now), c.allowed) << c.what;
}

// The answers go from free, through adding only, to adding with the shield put up at once. Which
// one applies depends on the lock, the countdown and the place in the rhythm.
TEST(Choosing, LetsTheSelectionOnlyGrowWhileALockHolds) {
  Session soft = tappedSession();
  soft.soft = true;
  // The stop rule gives the fixed session its countdown. Without one, a pause leaves the selection
  // free; with one, it may still only grow.
  const ZuveziRules fixedRhythm(25, 5, End::stop(60));
  // In the last case the break from 20 to 25 stops the rhythm for 5 minutes. At 27 only 22 minutes
  // of the block have passed, so the session is still in its block and not in the pause.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    std::optional<Session> session;
    Date now;
    Choosing expected;
  } cases[] = {
      {"no session", rhythm, std::nullopt, at(10), Choosing::free},
      {"not locked", rhythm, appSession(), at(10), Choosing::free},
      {"released", releaseHalfHour, tappedSession(), at(40), Choosing::free},
      {"counting down, block", fixedRhythm, fixedSession(), at(10), Choosing::addAndShield},
      {"counting down, pause", fixedRhythm, fixedSession(), at(27), Choosing::addOnly},
      {"soft", rhythm, soft, at(10), Choosing::free},
      {"locked, block", rhythm, tappedSession(), at(10), Choosing::addAndShield},
      {"locked, pause", rhythm, tappedSession(), at(27), Choosing::free},
      {"a break holds the cycle", rhythm, withBreak(tappedSession(), at(20), at(25)), at(27), Choosing::addAndShield},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.choosing(c.session, c.now), c.expected) << c.what;
}

TEST(OverdueStop, FinishesAtThePlannedStopOrTheDayCap) {
  // The result is the moment the session should have ended, not the moment it was noticed: 25
  // hours on, it still gives 24 hours. Ten minutes of break move a stop from 60 to 70, so 65 is
  // not overdue and 71 is. A stop at 2000 minutes is cut to the cap at 1440, which counts as
  // passed when it is reached.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Session session;
    Date now;
    std::optional<Date> expected;
  } cases[] = {
      {"no end rule, 25 hours on", rhythm, tappedSession(), at(25 * 60), at(24 * 60)},
      {"no end rule, 23 hours on", rhythm, tappedSession(), at(23 * 60), std::nullopt},
      {"stop passed", fixedHour, tappedSession(), at(61), at(60)},
      {"stop ahead", fixedHour, tappedSession(), at(59), std::nullopt},
      {"breaks move the stop", fixedHour, withBreak(tappedSession(), at(20), at(30)), at(65), std::nullopt},
      {"breaks moved stop passed", fixedHour, withBreak(tappedSession(), at(20), at(30)), at(71), at(70)},
      {"stop beyond the cap", ZuveziRules(0, 0, End::stop(2000)), tappedSession(), at(24 * 60), at(24 * 60)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.overdueStop(c.session, c.now), c.expected) << c.what;
}

TEST(EndToPlan, IsTheReleaseOrStopMomentWhenItLiesAhead) {
  Session lockedLater = tappedSession();
  // Locking at 5 moves the release to 35, which tells it apart from 30 minutes after the start.
  lockedLater.lockedAt = at(5);
  // An end only 5 s ahead is no longer planned. A stop that falls on the 24 hour cap is not
  // planned either, nor is a release for a session the touchpoint does not hold. Breaks are added
  // to the stop, which gives 70.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Session session;
    Date now;
    std::optional<Date> expected;
  } cases[] = {
      {"release", releaseHalfHour, lockedLater, at(10), at(35)},
      {"release within 5 s", releaseHalfHour, lockedLater, atSeconds(35 * 60 - 5), std::nullopt},
      {"release, not tied to the touchpoint", releaseHalfHour, appSession(), at(10), std::nullopt},
      {"stop with a break", fixedHour, withBreak(tappedSession(), at(20), at(30)), at(10), at(70)},
      {"stop beyond the cap", ZuveziRules(0, 0, End::stop(24 * 60)), tappedSession(), at(10), std::nullopt},
      {"no end rule", rhythm, tappedSession(), at(10), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.endToPlan(c.session, c.now), c.expected) << c.what;
}

TEST(BreakEndToPlan, IsTheRunningBreaksEndWhenItLiesAhead) {
  const Session s = withBreak(tappedSession(), at(10), at(20));
  // The end is planned while the break runs, but not when it is 5 s away or already past.
  const std::pair<Date, std::optional<Date>> cases[] = {
      {at(12), at(20)}, {atSeconds(20 * 60 - 5), std::nullopt}, {at(25), std::nullopt}};
  for (const auto& [now, expected] : cases) EXPECT_EQ(rhythm.breakEndToPlan(s, now), expected) << secondsBetween(t0, now);
  // This break is running at the moment asked about, but it would end an hour after the 24 hour
  // cap, so there is no end to plan.
  const Session late = withBreak(tappedSession(), at(23 * 60), at(25 * 60));
  EXPECT_EQ(rhythm.breakEndToPlan(late, at(23 * 60 + 10)), std::nullopt);
}

// An activity's end may be reported a little early, so the rules accept it shortly before the
// planned moment and otherwise answer nothing. The answer depends on the session as it is now,
// including breaks taken since the plan was made.
TEST(IntervalEnded, TellsWhatTheEndOfAPlannedActivityMeans) {
  // Without pause minutes, the end of a block reports that no pause follows.
  const ZuveziRules noPause(25, 0, End::none());
  Session unlocked = appSession();
  // Blocks, ends and breaks are accepted from 30 s early: the first block ends at 1500 s, so 1470
  // counts and 1469 does not. The cap allows 60 s. Blocks are numbered from 0, while blockDone
  // names the next one counted from 1, so block 0 gives 2. A break from 10 to 20 moves block 1 to
  // 40 to 65, which makes 55 too early.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Interval interval;
    Session session;
    Date now;
    IntervalEnd expected;
  } cases[] = {
      {"block 0 over, pause follows", rhythm, Interval::blockNumber(0), tappedSession(), atSeconds(1470),
       IntervalEnd::blockDone(true, 2)},
      {"block 0 not yet over", rhythm, Interval::blockNumber(0), tappedSession(), atSeconds(1469), IntervalEnd::nothing()},
      {"block 0 over, no pause", noPause, Interval::blockNumber(0), tappedSession(), atSeconds(1470),
       IntervalEnd::blockDone(false, 2)},
      {"block 1 after a break", rhythm, Interval::blockNumber(1), withBreak(tappedSession(), at(10), at(20)), at(65),
       IntervalEnd::blockDone(true, 3)},
      {"block 1 pushed back by a break", rhythm, Interval::blockNumber(1), withBreak(tappedSession(), at(10), at(20)),
       at(55), IntervalEnd::nothing()},
      {"cap", rhythm, Interval::cap(), tappedSession(), at(24 * 60 - 1), IntervalEnd::finish(at(24 * 60 - 1))},
      {"cap too early", rhythm, Interval::cap(), tappedSession(), atSeconds(24 * 3600 - 61), IntervalEnd::nothing()},
      {"end just before the stop", fixedHour, Interval::end(), tappedSession(), atSeconds(3570),
       IntervalEnd::finish(at(60))},
      {"end after the stop", fixedHour, Interval::end(), tappedSession(), at(61), IntervalEnd::finish(at(61))},
      {"end too early", fixedHour, Interval::end(), tappedSession(), atSeconds(3569), IntervalEnd::nothing()},
      {"release due", releaseHalfHour, Interval::end(), tappedSession(), atSeconds(1770), IntervalEnd::release()},
      {"release not due", releaseHalfHour, Interval::end(), tappedSession(), atSeconds(1769), IntervalEnd::nothing()},
      {"break over", rhythm, Interval::breakEnd(), withBreak(tappedSession(), at(10), at(20)), atSeconds(1170),
       IntervalEnd::relock()},
      {"break still running", rhythm, Interval::breakEnd(), withBreak(tappedSession(), at(10), at(20)),
       atSeconds(1169), IntervalEnd::nothing()},
      {"break of an unlocked session", rhythm, Interval::breakEnd(), withBreak(unlocked, at(10), at(20)), at(20),
       IntervalEnd::nothing()},
      {"break after release", releaseHalfHour, Interval::breakEnd(), withBreak(tappedSession(), at(40), at(50)),
       at(50), IntervalEnd::nothing()},
  };
  // A stop finishes at the later of the planned moment and now: 3570 s gives 60 minutes and 61
  // gives 61. The end of a break locks again only if the session is locked and not yet released.
  for (const auto& c : cases) EXPECT_EQ(c.rules.intervalEnded(c.interval, c.session, c.now), c.expected) << c.what;
}

}  // namespace
}  // namespace vamsu::lock
