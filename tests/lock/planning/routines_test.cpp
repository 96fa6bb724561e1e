/*
 * Drives the engine and its planning through daily lock routines on a controlled clock, from a
 * save through the schedules in the activity centre to the shield and the reported state. The
 * fixture first chooses something to lock and remembers a touchpoint, because a routine does not
 * lock without a known touchpoint. Tests then save routines, move time with runTo or call the
 * planning directly, and compare stored keys, centre activities and shieldUp. The last two tests
 * move the wall clock away from elapsed time to pin down when a running routine ends.
 */
#include <gtest/gtest.h>

#include "lock/planning/LockStart.h"
#include "platform/json/Json.h"
#include "tests/lock/planning/PlanningFixture.h"

namespace vamsu::lock::testing {
namespace {

using Refusal = ZuveziCore::RoutineRefusal;

// Times become minutes after midnight and the routine is on for all seven weekdays. For example,
// daily(13, std::nullopt, 30) begins at 810, which is 13:30, and has no end, so it holds until a
// touch.
Routine daily(int fromHour, std::optional<int> toHour, int fromMinute = 0) {
  std::optional<std::int64_t> end;
  if (toHour) end = *toHour * 60;
  return Routine(fromHour * 60 + fromMinute, end, {1, 2, 3, 4, 5, 6, 7}, true);
}

// Routines on a real engine, planning and activity centre, with something to
// lock and a touchpoint to lock it with.
class RoutinesTest : public PlanningFixture {
 protected:
  // EXPECT is used here because the ASSERT macros return from the function, which a constructor
  // cannot do. The touchpoint is remembered at 06:00, before the 07:00 at which the tests begin.
  RoutinesTest() {
    FamilyActivitySelection chosen;
    chosen.applicationTokens = {{"org.game.one"}};
    chosen.webDomainTokens = {{"video.example"}};
    EXPECT_TRUE(core->selected.setSelection(chosen));
    core->touchpoints.remember("kmnpqrst2345", std::nullopt, std::nullopt, local(2025, 6, 10, 6, 0));
    setWall(local(2025, 6, 10, 7, 0));
    registerLockPlanning(*core, *planning, nullptr);
  }

  // Keeps the centre's own order and drops names without the routine prefix, so other activities
  // in the centre do not disturb the comparisons.
  std::vector<std::string> routineActivities() const {
    std::vector<std::string> names;
    for (const auto& n : planning->center.activities()) {
      if (n.rawValue.starts_with("routine.")) names.push_back(n.rawValue);
    }
    return names;
  }
};

TEST_F(RoutinesTest, ChangesAreRefusedForTheirReasons) {
  const Date now = local(2025, 6, 10, 7, 0);
  // Ten minutes is too short for a routine, and the next line shows that a routine without
  // weekdays is refused with the same reason.
  EXPECT_EQ(core->saveRoutines({Routine(8 * 60, 8 * 60 + 10, {1}, true)}, now), Refusal::invalid);
  EXPECT_EQ(core->saveRoutines({Routine(8 * 60, 9 * 60, {}, true)}, now), Refusal::invalid);
  EXPECT_EQ(core->saveRoutines(std::vector<Routine>(6, daily(20, 21)), now), Refusal::full);
  // The key is still absent after three refusals, so a refused save writes nothing.
  EXPECT_FALSE(core->defaults.exists(keys::routines.name));
  EXPECT_EQ(core->removeRoutine(0, now), Refusal::invalid);
  EXPECT_EQ(ZuveziCore::refusalText(Refusal::full), "vol");

  // While the routine locks, only appending is accepted.
  ASSERT_EQ(core->saveRoutines({daily(8, 10)}, now), std::nullopt);
  // 09:00 lies halfway through the 08:00 to 10:00 routine, so the changes below meet a running
  // lock.
  runTo(local(2025, 6, 10, 9, 0));
  ASSERT_TRUE(shieldUp());
  const Date later = local(2025, 6, 10, 9, 0);
  EXPECT_EQ(core->setRoutine(0, false, later), Refusal::locked);
  EXPECT_EQ(core->changeRoutine(0, daily(8, 9), later), Refusal::locked);
  EXPECT_EQ(core->removeRoutine(0, later), Refusal::locked);
  // Index 1 does not exist, and that reason is given even while the routine locks.
  EXPECT_EQ(core->removeRoutine(1, later), Refusal::invalid);
  // The running routine is repeated unchanged in first place and a second one follows it, which
  // counts as appending.
  EXPECT_EQ(core->saveRoutines({daily(8, 10), daily(20, 21)}, later), std::nullopt);
  EXPECT_EQ(core->routines().size(), 2u);
  // The saved moment is that of the last accepted change, 09:00, and not the first save at 07:00.
  EXPECT_EQ(core->defaults.get(keys::routinesSaved), later);
}

// An activity is named by the routine's place in the list, so removing a routine renames those
// after it. A sync therefore has to compare times as well as names.
TEST_F(RoutinesTest, ActivitiesFollowTheListByIndex) {
  const Date now = local(2025, 6, 10, 7, 0);
  ASSERT_EQ(core->saveRoutines({daily(8, 9), daily(13, std::nullopt, 30)}, now), std::nullopt);
  EXPECT_EQ(routineActivities(), (std::vector<std::string>{"routine.0", "routine.1"}));
  // The open end gives 13:30 minus 15 minutes, 13:15, so the repeating interval runs past midnight
  // into the next day.
  EXPECT_EQ(scheduleOf("routine.1"), (DeviceActivitySchedule{hms(13, 30), hms(13, 15), true}))
      << "until a touch: 15 minutes before the next begin";

  // A shallow sync leaves changed times to the next deep one.
  core->defaults.set(keys::routines, PrefList{daily(11, 12).stored()});
  // The list was written straight to the defaults, so the schedules still describe the old one.
  // The shallow sync drops routine.1, which no longer has an entry, but leaves routine.0 at 08:00.
  planning->syncRoutineSchedules(false);
  EXPECT_EQ(scheduleOf("routine.0")->intervalStart, hms(8, 0));
  EXPECT_EQ(routineActivities(), (std::vector<std::string>{"routine.0"}));
  planning->syncRoutineSchedules(true);
  EXPECT_EQ(scheduleOf("routine.0")->intervalStart, hms(11, 0));

  ASSERT_EQ(core->saveRoutines({daily(8, 9), daily(13, 14)}, now), std::nullopt);
  // The 13:00 routine moves from index 1 to 0, and routine.0 must now carry its times instead of
  // those of the removed one.
  ASSERT_EQ(core->removeRoutine(0, now), std::nullopt);
  EXPECT_EQ(routineActivities(), (std::vector<std::string>{"routine.0"}));
  EXPECT_EQ(scheduleOf("routine.0"), (DeviceActivitySchedule{hms(13, 0), hms(14, 0), true}));
}

// Faults are added without clearing the earlier ones, so the answers also show their precedence:
// tikpunt comes before apps, and apps before rooster.
TEST_F(RoutinesTest, TroubleNamesWhatKeepsTheRoutinesFromLocking) {
  ASSERT_EQ(core->saveRoutines({daily(8, 10)}, local(2025, 6, 10, 7, 0)), std::nullopt);
  const Date inside = local(2025, 6, 10, 9, 0);
  EXPECT_TRUE(core->routineLock(inside));
  EXPECT_EQ(planning->routineTrouble(inside), "slot") << "in force, and nothing shielded yet";
  // Settling inside the routine raises the shield, after which the state no longer reports a
  // fault.
  planning->settle(inside, false);
  EXPECT_FALSE(core->planning.routineState(inside).contains("routineFout"));

  core->defaults.set(keys::routinesScheduleFailed, true);
  EXPECT_EQ(planning->routineTrouble(inside), "rooster");
  FamilyActivitySelection many;
  // The selection itself accepts 51 web domains, yet the routine reports them as trouble.
  for (int i = 0; i < 51; ++i) many.webDomainTokens.insert({"site" + std::to_string(i) + ".example"});
  ASSERT_TRUE(core->selected.setSelection(many));
  EXPECT_EQ(planning->routineTrouble(inside), "apps");
  // Without a known touchpoint the routine stops locking altogether, so the slot also disappears
  // from the state below.
  core->defaults.remove(keys::known.name);
  EXPECT_EQ(planning->routineTrouble(inside), "tikpunt");
  EXPECT_FALSE(core->routineLock(inside));
  const Json state = core->planning.routineState(inside);
  EXPECT_EQ(state.value("routineFout", ""), "tikpunt");
  EXPECT_FALSE(state.contains("routineSlot"));
  // Today's begin has passed at 09:00, so the next one is tomorrow at 08:00, given in
  // milliseconds.
  EXPECT_EQ(state["routineVolgende"].get<double>(), secondsSince1970(local(2025, 6, 11, 8, 0)) * 1000);
}

TEST_F(RoutinesTest, TheShieldRisesJustBeforeABeginAndAnEmptyListClearsEverything) {
  ASSERT_EQ(core->saveRoutines({daily(8, 10)}, local(2025, 6, 10, 7, 0)), std::nullopt);
  // The pause and the failure flag put values under keys that the empty list must clear later.
  planning->pauseRoutines(local(2025, 6, 10, 7, 30));
  core->defaults.set(keys::routinesScheduleFailed, true);
  EXPECT_FALSE(shieldUp());
  // Fifteen seconds before the begin is close enough for settling to raise the shield.
  planning->settle(local(2025, 6, 10, 7, 59, 45), true);
  EXPECT_TRUE(shieldUp());
  const Json slot = core->planning.routineState(local(2025, 6, 10, 8, 0))["routineSlot"];
  EXPECT_EQ(slot["tot"].get<double>(), secondsSince1970(local(2025, 6, 10, 10, 0)) * 1000);

  // The shield is already up, but the routine begins ten seconds later, so emptying the list is
  // still accepted.
  ASSERT_EQ(core->saveRoutines({}, local(2025, 6, 10, 7, 59, 50)), std::nullopt);
  for (const auto& key : {keys::routines.name, keys::routinesSaved.name, keys::routinesPause.name,
                          keys::routinesPausedFrom.name, keys::routinesScheduleFailed.name}) {
    EXPECT_FALSE(core->defaults.exists(key)) << key;
  }
  EXPECT_TRUE(routineActivities().empty());
  EXPECT_FALSE(shieldUp());
  EXPECT_TRUE(core->planning.routineState(local(2025, 6, 10, 8, 0)).empty());
}

// The end is judged by trusted time. With the wall one hour ahead, 10:00 on the wall is trusted
// 09:00, and the routine ends only when the wall passes 11:00.
TEST_F(RoutinesTest, AClockSetAheadDoesNotEndTheRoutineEarly) {
  ASSERT_EQ(core->saveRoutines({daily(8, 10)}, local(2025, 6, 10, 7, 0)), std::nullopt);
  runTo(local(2025, 6, 10, 8, 30));
  ASSERT_TRUE(shieldUp());
  // The boot source and the wall move by the same hour, 08:30 to 09:30, while trusted time stays
  // at 08:30.
  boot.wallJumps(3600);
  setWall(local(2025, 6, 10, 9, 30));
  runTo(local(2025, 6, 10, 10, 0));  // the end callback, at trusted 09:00
  EXPECT_TRUE(shieldUp());
  runTo(local(2025, 6, 10, 10, 30));
  // Asking for the state makes the engine judge the routine again without waiting for a callback.
  // Here trusted time is 09:30, so the shield stays.
  core->state(core->trustedNow());
  EXPECT_TRUE(shieldUp());
  runTo(local(2025, 6, 10, 11, 0, 1));
  core->state(core->trustedNow());
  EXPECT_FALSE(shieldUp());
}

// The opposite jump may lengthen the lock but not shorten it. The hour from 08:00 to 09:00 passes
// twice, so the shield stays up for three elapsed hours and falls at 10:00 on the wall.
TEST_F(RoutinesTest, AClockSetBackHoldsTheRoutineUntilItsEndOnTheWall) {
  ASSERT_EQ(core->saveRoutines({daily(8, 10)}, local(2025, 6, 10, 7, 0)), std::nullopt);
  runTo(local(2025, 6, 10, 9, 0));
  ASSERT_TRUE(shieldUp());
  boot.wallJumps(-3600);
  setWall(local(2025, 6, 10, 8, 0));
  runTo(local(2025, 6, 10, 9, 59, 59));
  EXPECT_TRUE(shieldUp());
  runTo(local(2025, 6, 10, 10, 0));
  EXPECT_FALSE(shieldUp());
}

}  // namespace
}  // namespace vamsu::lock::testing
