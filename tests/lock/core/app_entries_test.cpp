// What the app side asks of the lock, over a real preferences file with fake
// clocks and a recording planning.
#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;
using testing::pointCode;

// Drives the app's calls on a core (configure, start, lock, adopt, change course, resume, stop)
// and checks the outcome returned together with the keys it leaves in the defaults. Time is passed
// into each call that needs it, so a test moves through a session by adding minutes to `now`
// instead of waiting. Session state lives in that one core, which is why tests that start several
// sessions finish each one before the next. The order of calls matters within a test: later
// expectations build on keys written by earlier steps.
class AppEntriesTest : public CoreFixture {
 protected:
  const Date now = dateAt("2024-05-10T14:00:00+02:00");
  AppEntriesTest() { setWall(now); }

  // Writes the default end rule straight into the preferences, bypassing `configure` and the
  // refusals it applies while a lock is held.
  void planEnd(const char* kind, std::int64_t m) {
    core.defaults.set(keys::planEndKind, std::string(kind));
    core.defaults.set(keys::planEndMinutes, m);
  }
};

TEST_F(AppEntriesTest, AHeldLockKeepsTheEndRuleOfTheDefaults) {
  planEnd("af", 60);
  select(1);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  // Refused because a locked session runs and 45 differs from the stored 60. The refusal has to
  // leave the stored rule untouched, which the next line checks.
  EXPECT_FALSE(core.configure(std::nullopt, std::nullopt, End::stop(45), std::nullopt, now + minutes(5)));
  EXPECT_EQ(core.defaults.get(keys::planEndMinutes), 60);
  // Handing in the value already stored is accepted, so an app that sends its full settings again
  // during a lock gets no error as long as nothing changes.
  EXPECT_TRUE(core.configure(std::nullopt, std::nullopt, End::stop(60), std::nullopt, now + minutes(5)));
  // Fixing the end counts as a change too. The key must stay absent, not be written as false.
  EXPECT_FALSE(core.configure(std::nullopt, std::nullopt, std::nullopt, true, now + minutes(5)));
  EXPECT_FALSE(core.defaults.exists(keys::planFixed.name));

  // From here no lock is held, and the same 45 minutes that were refused above go through.
  core.ending.finish(now + minutes(6), false, false);
  EXPECT_TRUE(core.configure(std::nullopt, std::nullopt, End::stop(45), true, now + minutes(7)));
  EXPECT_EQ(core.defaults.get(keys::planEndKind), "af");
  EXPECT_EQ(core.defaults.get(keys::planEndMinutes), 45);
  EXPECT_TRUE(core.defaults.flag(keys::planFixed));
  EXPECT_TRUE(core.configure(std::nullopt, std::nullopt, End::release(30), std::nullopt, now + minutes(7)));
  EXPECT_EQ(core.defaults.get(keys::planEndKind), "vrij");
  // Having no end rule is stored as an absent kind, while the minutes read as zero.
  EXPECT_TRUE(core.configure(std::nullopt, std::nullopt, End::none(), std::nullopt, now + minutes(7)));
  EXPECT_FALSE(core.defaults.exists(keys::planEndKind.name));
  EXPECT_EQ(core.defaults.get(keys::planEndMinutes), 0);
}

TEST_F(AppEntriesTest, ConfigureSetsThePauseAndDropsTheOldKeys) {
  for (const std::string_view old : {"zuvezi.stilUittikken", "zuvezi.aftikken", "zuvezi.diep", "zuvezi.binnenMinuut"}) {
    storeRaw(old, true);
  }
  // A pause of 0 is raised to 1. The old keys go in the same call, although none of its arguments
  // concerns them.
  EXPECT_TRUE(core.configure(std::nullopt, std::int64_t{0}, std::nullopt, std::nullopt, now));
  EXPECT_EQ(core.defaults.get(keys::planPause), 1);
  for (const std::string_view old : {"zuvezi.stilUittikken", "zuvezi.aftikken", "zuvezi.diep", "zuvezi.binnenMinuut"}) {
    EXPECT_FALSE(core.defaults.exists(old)) << old;
  }
  // A block given without a pause brings its own pause: 50 minutes gives 10, replacing the 1
  // stored just before.
  EXPECT_TRUE(core.configure(std::int64_t{50}, std::nullopt, std::nullopt, std::nullopt, now));
  EXPECT_EQ(core.defaults.get(keys::planBlock), 50);
  EXPECT_EQ(core.defaults.get(keys::planPause), 10);
}

TEST_F(AppEntriesTest, ThePlannedBlockAndPause) {
  struct Case {
    std::int64_t block;
    std::optional<std::int64_t> pause;
    std::int64_t storedBlock;
    std::int64_t storedPause;
  };
  // A block of 10 is raised to 15 and gets a pause of 5. Zero or a negative block means no blocks,
  // and then a given pause is dropped as well: -3 with 7 stores 0 and 0. An explicit pause of 0
  // becomes 1, while 25 with 8 is kept as given.
  for (const Case& c : {Case{10, std::nullopt, 15, 5}, Case{0, std::nullopt, 0, 0}, Case{90, 0, 90, 1},
                        Case{-3, 7, 0, 0}, Case{25, 8, 25, 8}}) {
    SCOPED_TRACE(c.block);
    core.setPlanBlock(c.block, c.pause);
    EXPECT_EQ(core.defaults.get(keys::planBlock), c.storedBlock);
    EXPECT_EQ(core.defaults.get(keys::planPause), c.storedPause);
  }
}

TEST_F(AppEntriesTest, ARunningSessionKeepsItsLengthWhenTheDefaultsChange) {
  core.setPlanBlock(25, 5);
  core.life.begin(now, {.source = "app"});
  // Takes away the session's own block length, so the session has to keep its 25 minutes without
  // that key while the default moves to 50.
  core.defaults.remove(keys::sessionBlock.name);
  core.setPlanBlock(50, std::nullopt);
  EXPECT_EQ(core.running.rules().blockMinutes(), 25);
}

TEST_F(AppEntriesTest, StartingFromTheAppUpToADayBack) {
  struct Case {
    // The begin the app asks for. When it is empty the session starts at the time of the call.
    std::optional<Date> begin;
    Date start;
    // True when the start is also noted under `appStart`. A begin that was given, even one that is
    // then replaced by `now`, leaves that key empty.
    bool appStart;
  };
  // Two hours back is used as asked. 25 hours back is too old and one minute ahead lies in the
  // future, so both fall back to `now`.
  for (const Case& c : {Case{std::nullopt, now, true}, Case{now - minutes(25 * 60), now, false},
                        Case{now - minutes(120), now - minutes(120), false}, Case{now + minutes(1), now, false}}) {
    SCOPED_TRACE(secondsSince1970(c.start));
    const auto out = core.startFromApp(IdAndName{"v1", "Wiskunde"}, std::nullopt, "S1", c.begin, false, false, now);
    EXPECT_EQ(out, Outcome::started("Wiskunde", false));
    EXPECT_EQ(core.running.start(), c.start);
    EXPECT_EQ(core.defaults.get(keys::appStart), c.appStart ? std::optional<Date>(now) : std::nullopt);
    EXPECT_EQ(core.defaults.get(keys::source), "app");
    EXPECT_EQ(core.defaults.get(keys::sessionId), "S1");
    // A session already runs.
    EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, now),
              std::nullopt);
    // Ends the session so that the next case starts from none; otherwise its start would return
    // nothing, as just checked.
    core.ending.finish(now, false, false);
  }
}

TEST_F(AppEntriesTest, WithoutATouchpointOnlyAnEndRuleLetsTheAppLock) {
  select(1);
  // Leaves a touchpoint behind from an earlier session. A start from the app must clear it, or the
  // new session would appear tied to that touchpoint.
  storeRaw(keys::sessionTouchpoint.name, pointCode(1));
  // The lock is asked for but not given: the session does start, and the outcome says false for
  // locked. Without a touchpoint or an end rule nothing would be there to open it.
  EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, now),
            Outcome::started(std::nullopt, false));
  EXPECT_FALSE(core.defaults.exists(keys::sessionTouchpoint.name));
  core.ending.finish(now, false, false);

  // A stop after 60 minutes ends the session by itself, so the lock is now granted without any
  // touchpoint.
  planEnd("af", 60);
  EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, now),
            Outcome::started(std::nullopt, true));
  core.ending.finish(now, false, false);

  // With a touchpoint, something selected is enough.
  planEnd("af", 0);
  core.touchpoints.remember(pointCode(2), std::nullopt, std::nullopt, now);
  EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false, now),
            Outcome::started(std::nullopt, true));
}

TEST_F(AppEntriesTest, ASoftStartWithTheAppTapModeLocks) {
  select(1);
  storeRaw(keys::withoutTouchpoint.name, true);
  // The start does not ask for a lock, yet the stored tap mode makes this soft session a locked
  // one.
  EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, true, now),
            Outcome::started(std::nullopt, true));
  EXPECT_TRUE(core.defaults.flag(keys::sessionSoft));
  EXPECT_FALSE(core.defaults.flag(keys::sessionStrict));
  EXPECT_TRUE(core.running.session()->locked());
  core.ending.finish(now, false, false);

  // Strict touching out counts only with a touchpoint.
  storeRaw(keys::tapOutWithTouchpoint.name, true);
  // Both modes are stored now, but no touchpoint is known. The strict one takes precedence and the
  // session starts unlocked instead of falling back to the lock seen above.
  EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, true, now),
            Outcome::started(std::nullopt, false));
  core.ending.finish(now, false, false);
  core.touchpoints.remember(pointCode(2), std::nullopt, std::nullopt, now);
  EXPECT_EQ(core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, true, now),
            Outcome::started(std::nullopt, true));
  EXPECT_TRUE(core.defaults.flag(keys::sessionStrict));
}

TEST_F(AppEntriesTest, LockingFromTheApp) {
  select(1);
  // Nothing runs yet, so there is nothing to lock.
  EXPECT_EQ(core.lockFromApp(now), std::nullopt);
  core.startFromApp(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, now);
  // A session runs, but nothing is set up that could unlock it later. The call reports that and
  // leaves the session unlocked.
  EXPECT_EQ(core.lockFromApp(now + minutes(2)), Outcome::needsSetup());
  EXPECT_FALSE(core.running.session()->locked());

  ZuveziCore::setCameraPaired([] { return true; });
  EXPECT_EQ(core.lockFromApp(now + minutes(2)), Outcome::lockOn());
  // The pairing check belongs to the class, not to this core, so it is taken away again before it
  // can reach other tests.
  ZuveziCore::setCameraPaired(nullptr);
  EXPECT_TRUE(core.running.session()->locked());
  EXPECT_EQ(core.lockFromApp(now + minutes(3)), std::nullopt);
}

TEST_F(AppEntriesTest, AdoptingTheSessionOfAnotherDevice) {
  select(1);
  core.tap(now);
  EXPECT_EQ(core.defaults.get(keys::lastTapKind), "start");
  const IdAndName course{"v2", "Frans"};
  const IdAndName task{std::nullopt, "Woordjes"};
  // Refused although the begin lies before the time of the call: it is one second later than the
  // begin of the session already running here.
  EXPECT_FALSE(core.adopt("S2", now + Seconds(1), std::nullopt, 10, 3, course, task, now + minutes(5)));
  // An earlier begin does not help when the id is empty. Neither refusal may write the course,
  // which the next line checks.
  EXPECT_FALSE(core.adopt("", now - minutes(5), std::nullopt, 10, 3, course, task, now + minutes(5)));
  EXPECT_EQ(core.defaults.get(keys::courseName), std::nullopt);

  core.defaults.set(keys::stopRequest, now + minutes(4));
  // Discards the calls made by the tap, so that the indexes below count from the adoption.
  planning.take();
  // The begin moves five minutes back and the lengths 10 and 3 become 15 and 5. The part start
  // lies a minute before the begin, so it is dropped. The pending stop request goes as well, so it
  // cannot act on the adopted session.
  EXPECT_TRUE(core.adopt("S2", now - minutes(5), now - minutes(6), 10, 3, course, task, now + minutes(5)));
  EXPECT_EQ(core.running.start(), now - minutes(5));
  EXPECT_EQ(core.defaults.get(keys::sessionId), "S2");
  EXPECT_EQ(core.defaults.get(keys::sessionBlock), 15);
  EXPECT_EQ(core.defaults.get(keys::sessionPause), 5);
  EXPECT_FALSE(core.defaults.exists(keys::partStart.name));
  EXPECT_EQ(core.defaults.get(keys::courseId), "v2");
  EXPECT_EQ(core.defaults.get(keys::taskId), std::nullopt);
  EXPECT_EQ(core.defaults.get(keys::taskName), "Woordjes");
  EXPECT_FALSE(core.defaults.exists(keys::stopRequest.name));
  EXPECT_EQ(core.defaults.get(keys::lastTapKind), "slot");
  const auto calls = planning.take();
  // Has to be fatal: the lines below index the first three calls.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].name, "stopMonitoring");
  EXPECT_EQ(calls[1].name, "markPlanned");
  EXPECT_EQ(calls[2], (testing::PlanningCall{"settle", {true, now + minutes(5)}}));
  EXPECT_EQ(calls.back().name, "nextPlanning");

  // A part start after the begin and not after now is kept.
  EXPECT_TRUE(core.adopt("S2", now - minutes(5), now, 30, 10, course, task, now + minutes(5)));
  EXPECT_EQ(core.running.partStart(), now);
  EXPECT_EQ(core.defaults.get(keys::sessionPause), 10);
}

TEST_F(AppEntriesTest, ANewCourseRecordsThePartThatRanOnlyAfterTheFirstMinute) {
  core.startFromApp(IdAndName{"v1", "Wiskunde"}, std::nullopt, std::nullopt, std::nullopt, false, false, now);
  // After 40 seconds the course is replaced without a record and without a part start, so the
  // whole stretch counts for the new course.
  core.setCourse("v2", "Frans", std::nullopt, now + Seconds(40));
  EXPECT_TRUE(core.pendingSessions().empty());
  EXPECT_FALSE(core.defaults.exists(keys::partStart.name));
  EXPECT_EQ(core.defaults.get(keys::courseName), "Frans");

  // Ten minutes in, the part that ran is recorded under the course that is being left, v2. Its
  // length is 10 minutes, counted from the session's begin and not from the change at 40 seconds.
  core.setCourse("v3", "Duits", std::nullopt, now + minutes(10));
  const PrefList records = core.pendingSessions();
  ASSERT_EQ(records.size(), 1u);
  const PrefMap& r = *records[0].get<PrefMap>();
  EXPECT_EQ(r.at("minuten"), PrefValue(std::int64_t{10}));
  EXPECT_EQ(r.at("vak"), PrefValue("v2"));
  EXPECT_EQ(core.running.partStart(), now + minutes(10));

  // The same course with no task records nothing and rewrites the names.
  core.setCourse("v3", std::nullopt, std::nullopt, now + minutes(20));
  EXPECT_EQ(core.pendingSessions().size(), 1u);
  EXPECT_FALSE(core.defaults.exists(keys::courseName.name));
}

TEST_F(AppEntriesTest, InASessionWithBlocksTheSplitFallsOnTheBlockStart) {
  core.setPlanBlock(25, 5);
  core.startFromApp(IdAndName{"v1", "Wiskunde"}, std::nullopt, std::nullopt, std::nullopt, false, false, now);
  // The change comes 10 minutes into the first block, and that block began with the session. The
  // split therefore lands on the begin, no time lies before it, and nothing is recorded.
  core.setCourse("v2", "Frans", std::nullopt, now + minutes(10));
  EXPECT_TRUE(core.pendingSessions().empty());
  // A new task alone splits at now.
  core.setCourse("v2", "Frans", IdAndName{"t1", "Opgave"}, now + minutes(12));
  ASSERT_EQ(core.pendingSessions().size(), 1u);
  EXPECT_EQ(core.defaults.get(keys::taskId), "t1");
}

TEST_F(AppEntriesTest, FinishedSessionsAreRemovedByTheirIds) {
  storeRaw(keys::sessions.name, PrefList{PrefMap{{"id", "a"}}, PrefMap{{"id", "b"}}, PrefMap{{"naam", "c"}}});
  // An unknown id removes nothing, and the entry without an id survives as well.
  core.removeSessions({"x"});
  EXPECT_EQ(core.pendingSessions().size(), 3u);
  // An empty id matches the entry that has none, so both "a" and that entry go.
  core.removeSessions({"a", ""});
  EXPECT_EQ(core.pendingSessions(), (PrefList{PrefMap{{"id", "b"}}}));
  // One element that is not a map makes the whole list read as empty, including the valid entry
  // beside it.
  storeRaw(keys::sessions.name, PrefList{PrefMap{{"id", "a"}}, PrefValue(3)});
  EXPECT_TRUE(core.pendingSessions().empty());
}

TEST_F(AppEntriesTest, OnlyASoftSessionEndsABreakFromTheApp) {
  select(1);
  core.tap(now);
  core.tap(now + minutes(10));
  ASSERT_TRUE(core.startBreak(10, now + minutes(10)).has_value());
  // The break would run until minute 20, and a session that is not soft cannot cut it short from
  // the app.
  EXPECT_EQ(core.resumeFromApp(now + minutes(12)), std::nullopt);
  core.defaults.set(keys::sessionSoft, true);
  // Resuming moves the end of the break from minute 20 to minute 12, so the remaining eight
  // minutes no longer count as break.
  EXPECT_EQ(core.resumeFromApp(now + minutes(12)), Outcome::resumed());
  EXPECT_EQ(core.running.breaks(), (std::vector<Break>{{now + minutes(10), now + minutes(12)}}));
}

TEST_F(AppEntriesTest, StoppingFromTheApp) {
  EXPECT_EQ(core.stopFromApp(now), std::nullopt);
  core.startFromApp(IdAndName{"v1", "Wiskunde"}, std::nullopt, std::nullopt, std::nullopt, false, false, now);
  EXPECT_EQ(core.stopFromApp(now + minutes(30)), Outcome::stopped(30, "Wiskunde"));
  EXPECT_FALSE(core.defaults.flag(keys::active));
  // Called with no session left. Nothing is checked afterwards; the call just has to return.
  core.keepGoing();
}

}  // namespace
}  // namespace vamsu::lock
