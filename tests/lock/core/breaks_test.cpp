// Breaks, meals at the table and emergency stops over a real preferences
// file with fake clocks and a recording planning.
#include <QDateTime>

#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;
using testing::pointCode;

// Takes a session through its interruptions: a second tap offers a choice, a break uses up that
// offer, a meal is extended or closed around its question, and an emergency stop ends the session
// and charges a touchpoint. The checks cover the outcome, the keys in the defaults and, where
// arming matters, the order of the calls recorded by the planning. Each fixture builds on the one
// for breaks, so a selection is in place from the start. Times built by this helper are in the
// machine's own time zone, because the schedules being checked hold local hours and minutes.
Date local(int day, int hour, int minute) {
  const QDateTime t(QDate(2024, 5, day), QTime(hour, minute));
  return dateFromMillis(static_cast<double>(t.toMSecsSinceEpoch()));
}

// Selects one app before each test, so that a tap has something to lock.
class BreaksTest : public CoreFixture {
 protected:
  const Date now = dateAt("2024-05-10T14:00:00+02:00");
  BreaksTest() {
    setWall(now);
    select(1);
  }

  // A locked session started by a tap at `start`, offered the choice
  // between a break and stopping at `offered`.
  void offered(Date start, Date offered) {
    // A fatal check in a helper leaves just the helper. The calling test goes on and then fails on
    // its own expectations.
    ASSERT_TRUE(core.tap(start).is<Outcome::Started>());
    ASSERT_EQ(core.tap(offered), Outcome::choose());
  }
};

TEST_F(BreaksTest, ABreakLastsOneToSixtyMinutesAndNeverPastTheDay) {
  struct Case {
    std::int64_t asked;
    Seconds offeredAfter;
    // Counted from the session's start, not from the start of the break.
    Seconds endsAfterStart;
  };
  // Asking for 0 gives one minute, from 10 to 11, and asking for 90 gives sixty, from 10 to 70. A
  // break of 15 taken at 23:50 hours into the session would end at 24:05, so it is cut at 24:00.
  for (const Case& c : {Case{0, minutes(10), minutes(11)}, Case{90, minutes(10), minutes(70)},
                        Case{15, minutes(23 * 60 + 50), minutes(24 * 60)}}) {
    SCOPED_TRACE(c.asked);
    offered(now, now + c.offeredAfter);
    planning.take();
    const Date at = now + c.offeredAfter;
    EXPECT_EQ(core.startBreak(c.asked, at), Outcome::onBreak(now + c.endsAfterStart));
    EXPECT_EQ(core.running.breaks(), (std::vector<Break>{{at, now + c.endsAfterStart}}));
    // The offer is used up by the break, so a second break needs a new choice.
    EXPECT_FALSE(core.defaults.exists(keys::choiceAt.name));
    EXPECT_FALSE(core.defaults.exists(keys::choiceSession.name));
    const auto calls = planning.take();
    ASSERT_GE(calls.size(), 3u);
    // The old activity for the break end is stopped before anything new is armed, and planning the
    // next moment comes last, once the break is stored.
    EXPECT_EQ(calls[0], (testing::PlanningCall{"settle", {false, at}}));
    EXPECT_EQ(calls[1], (testing::PlanningCall{"stopActivity", {std::string("vamsu.pauze")}}));
    EXPECT_EQ(calls.back().name, "nextPlanning");
    core.ending.finish(at, false, false);
  }
}

TEST_F(BreaksTest, ABreakIsRefusedUnderARoutineLockOrWhenNotOffered) {
  offered(now, now + minutes(10));
  // Any routine lock blocks the break, even one without details. The offer itself stays open.
  planning.routine = [](Date) { return RoutineLock{}; };
  EXPECT_EQ(core.startBreak(10, now + minutes(10)), std::nullopt);
  planning.routine = nullptr;
  // The offer holds two minutes.
  EXPECT_EQ(core.startBreak(10, now + minutes(12) + Seconds(1)), std::nullopt);
  EXPECT_TRUE(core.running.breaks().empty());
  // A refusal leaves the offer in place, even after it has lapsed. The last call can therefore
  // still use it by passing a time inside the two minutes.
  EXPECT_TRUE(core.defaults.exists(keys::choiceAt.name));
  EXPECT_EQ(core.startBreak(10, now + minutes(11)), Outcome::onBreak(now + minutes(21)));
}

TEST_F(BreaksTest, TheBreakEndIsArmedAsATimeOfDayOrWithFullDates) {
  const Date start = local(10, 23, 40);
  offered(start, local(10, 23, 50));
  planning.take();
  core.startBreak(5, local(10, 23, 50));
  auto armed = planning.named("startMonitoring");
  ASSERT_EQ(armed.size(), 1u);
  EXPECT_EQ(std::get<std::string>(armed[0].arguments[0]), "vamsu.pauze");
  // The break ends at 23:55 and the window opens sixteen minutes earlier, at 23:39, before the
  // break itself began. Device activity windows must last at least fifteen minutes, so a
  // five-minute break cannot be armed from its own start. Both ends fall on one day, and hours and
  // minutes suffice.
  EXPECT_EQ(std::get<DeviceActivitySchedule>(armed[0].arguments[1]),
            (DeviceActivitySchedule{{std::nullopt, std::nullopt, std::nullopt, 23, 39, 0, std::nullopt},
                              {std::nullopt, std::nullopt, std::nullopt, 23, 55, 0, std::nullopt}, false}));
  core.ending.finish(local(10, 23, 50), false, false);

  offered(start, local(10, 23, 50));
  // Clears the arming of the first break, so that the count below sees just the second one.
  planning.take();
  core.startBreak(15, local(10, 23, 50));
  armed = planning.named("startMonitoring");
  ASSERT_EQ(armed.size(), 1u);
  // Fifteen minutes from 23:50 ends at 00:05 the next day. The window from 23:49 crosses midnight,
  // so both ends carry a full date.
  EXPECT_EQ(std::get<DeviceActivitySchedule>(armed[0].arguments[1]),
            (DeviceActivitySchedule{{2024, 5, 10, 23, 49, 0, std::nullopt}, {2024, 5, 11, 0, 5, 0, std::nullopt}, false}));
}

TEST_F(BreaksTest, TheArmedBreakEndFollowsTheClockSkew) {
  offered(now, now + minutes(10));
  core.defaults.set(keys::clockSkew, 3600.0);
  planning.take();
  core.startBreak(10, now + minutes(10));
  const auto armed = planning.named("startMonitoring");
  ASSERT_EQ(armed.size(), 1u);
  // 14:20 in Amsterdam is 12:20 UTC; the skewed clock reads an hour later.
  const auto schedule = std::get<DeviceActivitySchedule>(armed[0].arguments[1]);
  // Converts to the machine's local time, as the schedule does, so the comparison holds in any
  // time zone.
  const QDateTime end = QDateTime::fromMSecsSinceEpoch(
      static_cast<qint64>(millisSince1970(now + minutes(20) + Seconds(3600))));
  EXPECT_EQ(schedule.intervalEnd.hour, end.time().hour());
  EXPECT_EQ(schedule.intervalEnd.minute, end.time().minute());
}

class MealTest : public BreaksTest {
 protected:
  // Swaps the first two characters of a touchpoint code for "zt", which gives the session a table
  // code instead.
  const std::string code = "zt" + pointCode(7).substr(2);
  void meal(std::int64_t length) {
    core.life.begin(now, {.source = "tik", .tapped = true, .table = code});
    // Written after the begin, so that it sets the length of the session that is now running.
    core.defaults.set(keys::sessionEndMinutes, length);
  }
};

TEST_F(MealTest, AMealIsAskedTenMinutesBeforeItsEndAndGrowsToFourHours) {
  meal(120);
  // 120 minutes minus ten puts the question at minute 110.
  EXPECT_EQ(core.meal.tableAskAt(), now + minutes(110));
  // From 120 the first extension adds 40 and the next two add 30 each. The last one has room for
  // 20 up to the limit of 240.
  for (const std::int64_t length : {160, 190, 220, 240}) {
    SCOPED_TRACE(length);
    EXPECT_TRUE(core.tableMore(now + minutes(1)));
    EXPECT_EQ(core.defaults.get(keys::sessionEndMinutes), length);
  }
  // At the longest length there is no question left to ask. It follows that the meal cannot be
  // extended, and cannot be closed by hand either, not even five minutes before its end.
  EXPECT_EQ(core.meal.tableAskAt(), std::nullopt);
  EXPECT_FALSE(core.tableMore(now + minutes(1)));
  EXPECT_EQ(core.tableDone(now + minutes(235)), std::nullopt);
  EXPECT_EQ(core.defaults.get(keys::sessionEndMinutes), 240);
}

TEST_F(MealTest, AnAlmostLongestMealGrowsToTheLongest) {
  meal(215);
  // Just 25 minutes are added, since a full step of 30 would reach 245.
  EXPECT_TRUE(core.tableMore(now));
  EXPECT_EQ(core.defaults.get(keys::sessionEndMinutes), 240);
}

TEST_F(MealTest, TheMealClosesFromAMinuteBeforeTheQuestion) {
  meal(120);
  core.defaults.set(keys::courseName, std::string("Eten"));
  // The question comes at minute 110, so closing is possible from 109. Minute 108 is too early and
  // the session keeps running.
  EXPECT_EQ(core.tableDone(now + minutes(108)), std::nullopt);
  EXPECT_TRUE(core.defaults.flag(keys::active));
  // 109.5 minutes are reported as 110. The stored result keeps the rounded minutes beside the
  // exact begin and end in milliseconds, so the two need not agree to the second.
  EXPECT_EQ(core.tableDone(now + minutes(109.5)), Outcome::stopped(110, "Eten"));
  EXPECT_FALSE(core.defaults.flag(keys::active));
  EXPECT_EQ(core.defaults.get(keys::tableResult),
            (PrefMap{{"minuten", std::int64_t{110}},
                     {"start", std::round(millisSince1970(now))},
                     {"eind", std::round(millisSince1970(now + minutes(109.5)))},
                     {"code", code}}));
  core.forgetTableResult();
  EXPECT_FALSE(core.defaults.exists(keys::tableResult.name));
}

TEST_F(MealTest, OnlyAMealCanBeExtendedOrClosed) {
  // The same begin as for a meal but without a table code, which is what all four calls below look
  // at.
  core.life.begin(now, {.source = "tik", .tapped = true});
  EXPECT_FALSE(core.tableMore(now));
  EXPECT_EQ(core.tableDone(now + minutes(200)), std::nullopt);
  EXPECT_EQ(core.meal.tableCode(), std::nullopt);
  EXPECT_EQ(core.meal.tableAskAt(), std::nullopt);
}

class EmergencyTest : public BreaksTest {};

TEST_F(EmergencyTest, TheThirdStopOnATouchpointDeactivatesIt) {
  const std::string point = pointCode(4);
  // A second touchpoint that is not used for tapping. It must come through the three stops
  // uncharged and still known.
  core.touchpoints.remember(pointCode(8), std::nullopt, std::nullopt, now);
  for (std::int64_t turn = 1; turn <= 3; ++turn) {
    SCOPED_TRACE(turn);
    // Each turn begins an hour after the last, well past the stop at ten minutes.
    const Date start = now + minutes(static_cast<double>(turn) * 60);
    ASSERT_TRUE(core.tap(start, point, QByteArray("\xbe\xef", 2)).is<Outcome::Started>());
    const auto preview = core.emergencyPreview(start + minutes(10));
    ASSERT_TRUE(preview.has_value());
    // The preview already names the turn the next stop will take, without counting it: the stop
    // that follows reports the same number.
    EXPECT_EQ(*preview, (ZuveziCore::EmergencyPreview{point, {{point, "Tikpunt", turn}}}));

    const auto stop = core.emergencyStop(start + minutes(10));
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->turn, turn);
    EXPECT_EQ(stop->minutes, 10);
    EXPECT_TRUE(stop->session);
    EXPECT_EQ(stop->relock, std::nullopt);
    EXPECT_EQ(stop->lost, turn < 3 ? std::vector<std::string>{} : std::vector<std::string>{"Tikpunt"});
    EXPECT_FALSE(core.defaults.flag(keys::active));
  }
  EXPECT_EQ(core.defaults.get(keys::emergencyStops), (PrefMap{{point, std::int64_t{3}}}));
  // The third stop falls at 3 times 60 plus 10, minute 190. The uid bytes of the tap are kept as
  // hexadecimal text.
  EXPECT_EQ(core.defaults.get(keys::deactivated),
            (PrefList{PrefMap{{"id", point},
                              {"naam", "Tikpunt"},
                              {"op", std::round(millisSince1970(now + minutes(190)))},
                              {"uid", "beef"}}}));
  const PrefList recent = core.defaults.list(keys::known);
  ASSERT_EQ(recent.size(), 1u);
  EXPECT_EQ(recent[0].get<PrefMap>()->at("id"), PrefValue(pointCode(8)));
  EXPECT_EQ(core.tap(now + minutes(300), point), Outcome::refused());
  // Emergency stops do not discard the time: all three sessions of ten minutes are recorded.
  EXPECT_EQ(core.pendingSessions().size(), 3u);
}

TEST_F(EmergencyTest, InParentModeNothingIsCounted) {
  // Two stops are already counted, so outside parent mode this one would deactivate the
  // touchpoint.
  storeRaw(keys::emergencyStops.name, PrefMap{{pointCode(4), std::int64_t{2}}});
  core.setParentMode(true);
  core.tap(now, pointCode(4));
  const auto stop = core.emergencyStop(now + minutes(5));
  ASSERT_TRUE(stop.has_value());
  // The result still reports the turn as the third, while the stored count stays at two and
  // nothing is lost.
  EXPECT_EQ(stop->turn, 3);
  EXPECT_TRUE(stop->lost.empty());
  EXPECT_EQ(core.defaults.get(keys::emergencyStops), (PrefMap{{pointCode(4), std::int64_t{2}}}));
  EXPECT_FALSE(core.defaults.exists(keys::deactivated.name));
  core.setParentMode(false);
  EXPECT_FALSE(core.defaults.exists(keys::parentMode.name));
}

TEST_F(EmergencyTest, UnderARoutineLockWithoutSessionTheRoutinesArePaused) {
  core.touchpoints.remember(pointCode(1), std::nullopt, std::string("pas"), now);
  core.touchpoints.remember(pointCode(2), std::nullopt, std::nullopt, now);
  // A name left over from an earlier session. The result must not carry it, since no session runs.
  core.defaults.set(keys::courseName, std::string("Vorige"));
  planning.routine = [this](Date) { return RoutineLock{now - minutes(30), std::nullopt}; };
  planning.nextBegin = now + minutes(24 * 60);

  const auto stop = core.emergencyStop(now);
  ASSERT_TRUE(stop.has_value());
  // Zero minutes, no session, first turn and nothing lost. The last value is the moment the
  // routines lock again, taken from the next planned begin.
  EXPECT_EQ(*stop, (ZuveziCore::EmergencyResult{0, std::nullopt, 1, {}, false, now + minutes(24 * 60)}));
  EXPECT_EQ(planning.named("pauseRoutines").size(), 1u);
  EXPECT_EQ(planning.named("settleAll").size(), 1u);
  // The stop is charged to the second touchpoint, not to the first, which was remembered with
  // "pas".
  EXPECT_EQ(core.defaults.get(keys::emergencyStops), (PrefMap{{pointCode(2), std::int64_t{1}}}));
}

TEST_F(EmergencyTest, WithoutSessionOrRoutineThereIsNothingToStop) {
  core.touchpoints.remember(pointCode(1), std::nullopt, std::nullopt, now);
  EXPECT_EQ(core.emergencyPreview(now), std::nullopt);
  EXPECT_EQ(core.emergencyStop(now), std::nullopt);
  // A stop that finds nothing must not count against the known touchpoint.
  EXPECT_FALSE(core.defaults.exists(keys::emergencyStops.name));
}

TEST_F(EmergencyTest, ThePreviewFinishesAnOverdueSessionFirst) {
  core.defaults.set(keys::planEndKind, std::string("af"));
  core.defaults.set(keys::planEndMinutes, std::int64_t{30});
  core.tap(now, pointCode(1));
  EXPECT_TRUE(core.emergencyPreview(now + minutes(20)).has_value());
  // The session was due to end at minute 30. The preview closes and records it first, so no stop
  // is charged for a lock that is already over.
  EXPECT_EQ(core.emergencyPreview(now + minutes(45)), std::nullopt);
  EXPECT_EQ(core.pendingSessions().size(), 1u);
}

TEST_F(EmergencyTest, WithoutAnyTouchpointNothingIsCharged) {
  core.life.begin(now, {.locked = true, .source = "app"});
  // An empty preview is still a value: the stop is possible, but no touchpoint is named.
  EXPECT_EQ(core.emergencyPreview(now), (ZuveziCore::EmergencyPreview{}));
  const auto stop = core.emergencyStop(now + minutes(3));
  ASSERT_TRUE(stop.has_value());
  // Turn zero tells that nothing was charged.
  EXPECT_EQ(stop->turn, 0);
  EXPECT_TRUE(stop->lost.empty());
  EXPECT_EQ(core.defaults.get(keys::emergencyStops), PrefMap{});
}

}  // namespace
}  // namespace vamsu::lock
