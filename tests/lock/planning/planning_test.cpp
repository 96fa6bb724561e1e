/*
 * Checks how a lock session becomes timed device activities, and how these put the shield up and
 * take it down. A test begins a session with beginLocked, which already makes a plan, then calls
 * the planner directly or moves the fake time on. It reads the result back from the activity
 * centre through scheduleOf, or from the settings stores. Tests that follow the shield through
 * time call registerLockPlanning first, because that ties the activities' begins and ends to the
 * stores and to the blocker. Session times are trusted time, while planned intervals are in device
 * time, which differs from it by the stored clock skew.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "lock/planning/ActivityMonitor.h"
#include "lock/rules/Calendar.h"
#include "lock/rules/WallClock.h"
#include "tests/lock/planning/PlanningFixture.h"

namespace vamsu::lock::testing {
namespace {

class PlanningTest : public PlanningFixture {};

TEST_F(PlanningTest, BlocksArePlannedTwoAtATime) {
  beginLocked(local(2025, 6, 10, 9, 0), 50, 10);
  // beginLocked has planned already; emptying that plan makes the checks below see only what
  // ensureScheduled adds.
  planning->stopMonitoring();
  planning->ensureScheduled(local(2025, 6, 10, 9, 20));
  // With 50 minutes on and 10 off, block n begins n hours after 09:00. At 09:20 block 0 is under
  // way, so it and block 1 are planned, and block 2 of 11:00 has to wait.
  EXPECT_EQ(scheduleOf("vamsu.blok.0"), (DeviceActivitySchedule{hms(9, 0), hms(9, 50), false}));
  EXPECT_EQ(scheduleOf("vamsu.blok.1"), (DeviceActivitySchedule{hms(10, 0), hms(10, 50), false}));
  EXPECT_FALSE(scheduleOf("vamsu.blok.2"));

  // In the pause the coming block and the one after it.
  planning->stopMonitoring();
  planning->ensureScheduled(local(2025, 6, 10, 9, 55));
  EXPECT_FALSE(scheduleOf("vamsu.blok.0"));
  EXPECT_TRUE(scheduleOf("vamsu.blok.1"));
  EXPECT_EQ(scheduleOf("vamsu.blok.2"), (DeviceActivitySchedule{hms(11, 0), hms(11, 50), false}));
}

TEST_F(PlanningTest, ABlockUnderWayBeginsAtLeastAMinuteBack) {
  beginLocked(local(2025, 6, 10, 9, 0), 50, 10);
  const Date start = local(2025, 6, 10, 9, 0);
  planning->scheduleBlock(0, start, start + Seconds(20));
  // The begin is the earlier of the block's own start and one minute before now. Twenty seconds
  // in, a minute back is 08:59:20, which is earlier than 09:00.
  EXPECT_EQ(scheduleOf("vamsu.blok.0")->intervalStart, hms(8, 59, 20));
  planning->scheduleBlock(0, start, start + Seconds(300));
  // After 300 seconds a minute back would be 09:04, later than the block's start, so 09:00 stands.
  EXPECT_EQ(scheduleOf("vamsu.blok.0")->intervalStart, hms(9, 0));

  // Nothing at or after the cap; a block that straddles it is planned whole.
  planning->scheduleBlock(24, start, start);
  EXPECT_FALSE(scheduleOf("vamsu.blok.24"));
  core->defaults.set(keys::sessionBlock, std::int64_t{55});  // a cycle of 65 minutes
  // Block 22 begins after 22 × 65 = 1430 minutes, at 08:50 the next day, ten minutes before the
  // cap. Block 23 would begin after 1495 minutes, at 09:55, and is left out.
  planning->scheduleBlock(22, start, start);
  planning->scheduleBlock(23, start, start);
  const auto last = scheduleOf("vamsu.blok.22");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->intervalStart.hour, 8);
  EXPECT_EQ(last->intervalStart.minute, 50);
  EXPECT_EQ(last->intervalEnd.hour, 9);
  EXPECT_EQ(last->intervalEnd.minute, 45) << "past the cap at 09:00";
  EXPECT_FALSE(scheduleOf("vamsu.blok.23"));
}

TEST_F(PlanningTest, CapAndEndAreTheSixteenMinutesBeforeTheirMoment) {
  beginLocked(local(2025, 6, 10, 9, 0), 0, 0);
  EXPECT_TRUE(planning->center.activities().size() == 1) << "an endless block: the cap only";
  const auto cap = scheduleOf("vamsu.grens");
  ASSERT_TRUE(cap);
  // The session began at 09:00 on the 10th, so its cap is 09:00 on the 11th, and sixteen minutes
  // before that is 08:44. The interval's end, not its begin, is the moment that counts.
  EXPECT_EQ(cap->intervalStart.day, 11);
  EXPECT_EQ(cap->intervalStart.hour, 8);
  EXPECT_EQ(cap->intervalStart.minute, 44);
  EXPECT_EQ(cap->intervalEnd.hour, 9);

  // 30 s before the cap it is not planned any more.
  planning->stopMonitoring();
  planning->scheduleCap(local(2025, 6, 10, 9, 0), local(2025, 6, 11, 8, 59, 30));
  EXPECT_FALSE(scheduleOf("vamsu.grens"));
}

TEST_F(PlanningTest, TheSkewShiftsMomentsToDeviceTime) {
  beginLocked(local(2025, 6, 10, 9, 0), 50, 10);
  core->defaults.set(keys::clockSkew, 120.0);
  planning->scheduleBlock(0, local(2025, 6, 10, 9, 10), local(2025, 6, 10, 9, 0));
  // The second argument is the session's start and the third is now. Block 0 runs from 09:10 to
  // 10:00 in trusted time, and the skew of 120 seconds moves its end to 10:02 on the device.
  EXPECT_EQ(scheduleOf("vamsu.blok.0")->intervalEnd, hms(10, 2));

  // Measured from the planned skew of 120 seconds, 250 is a shift of 130 and 200 a shift of 80.
  // Only the first counts as a moved clock, so the tolerance lies somewhere between the two.
  struct Case {
    double skew;
    bool replans;
  } cases[] = {{250, true}, {200, false}};
  for (const Case& c : cases) {
    // Both cases must start from the same planned skew; without this the second would be measured
    // from the 250 that the first one left behind.
    core->defaults.set(keys::clockSkew, 120.0);
    planning->markPlanned();
    core->defaults.set(keys::clockSkew, c.skew);
    EXPECT_EQ(core->trusted.clockMoved(), c.replans) << c.skew;
    planning->ensureScheduled(local(2025, 6, 10, 9, 20));
    // A re-plan records the skew it was made for, which is why clockMoved is false afterwards. A
    // tolerated shift leaves the record at 120, so small shifts are still measured from the last
    // planning and can add up to a re-plan.
    EXPECT_EQ(core->defaults.get(keys::clockPlanned), c.replans ? c.skew : 120.0);
    EXPECT_FALSE(core->trusted.clockMoved());
  }
}

TEST_F(PlanningTest, AFailedPlanningIsForgottenByTheNextFullOne) {
  beginLocked(local(2025, 6, 10, 9, 0), 50, 10);
  core->defaults.set(keys::planFailed, true);
  // The activities are stopped at the centre itself, not through the planner, so ensureScheduled
  // has to bring back the blocks and the cap from the session alone.
  planning->center.stopMonitoring({}, true);
  planning->ensureScheduled(local(2025, 6, 10, 9, 20));
  // The key itself must be gone; a stored false would fail here too.
  EXPECT_FALSE(core->defaults.exists(keys::planFailed.name));
  EXPECT_TRUE(scheduleOf("vamsu.blok.0") && scheduleOf("vamsu.blok.1") && scheduleOf("vamsu.grens"));

  // Only the session's own activities stop.
  planning->center.startMonitoring(DeviceActivityName{"volg.slot"}, {hms(23, 0), hms(23, 16), false});
  planning->center.startMonitoring(DeviceActivityName{"routine.0"}, {hms(23, 0), hms(23, 30), true});
  planning->stopMonitoring();
  // The centre lists its activities by name: "routine.0" comes first although it was started last.
  EXPECT_EQ(planning->center.activities(),
            (std::vector<DeviceActivityName>{{"routine.0"}, {"volg.slot"}}));
}

TEST_F(PlanningTest, NamesStandForTheirIntervals) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> block;
  } cases[] = {{"vamsu.blok.7", 7},  {"vamsu.blok.-2", -2}, {"vamsu.blok.+3", 3}, {"vamsu.blok.", std::nullopt},
               {"vamsu.blok.x", std::nullopt}, {"vamsu.blok.1x", std::nullopt}, {"routine.1", std::nullopt}};
  // What follows the prefix must be a whole signed number. "+3" and "-2" pass, while an empty
  // rest, a letter or trailing text as in "1x" gives no index, and so does a name with another
  // prefix.
  for (const Case& c : cases) EXPECT_EQ(ActivityMonitor::blockIndex({c.name}), c.block) << c.name;
}

TEST_F(PlanningTest, TheShieldKeepsToItsLimitsAndReportsEveryAssignment) {
  beginLocked(local(2025, 6, 10, 9, 0), 50, 10);
  int reports = 0;
  // Hooked in after beginLocked, so that the count covers the one shield call below and not the
  // assignments made when the session began.
  planning->settings.onChange = [&](ManagedSettingsStore&) { ++reports; };
  planning->shield(true, false);
  EXPECT_EQ(reports, 32);
  // The fields count apps, categories and sites, here the two apps and one site of the fixture's
  // selection.
  EXPECT_EQ(planning->shielded(), (Shielded{2, 0, 1}));
  EXPECT_EQ(planning->store.dateAndTime.requireAutomaticDateAndTime, true);

  // Fifty-one apps can be stored as a selection but not shielded. The app list is then left out as
  // a whole, not cut down to what fits, and the three sites are still shielded.
  FamilyActivitySelection many;
  for (int i = 0; i < 51; ++i) many.applicationTokens.insert({"app." + std::to_string(i)});
  many.webDomainTokens = {{"a.example"}, {"b.example"}, {"c.example"}};
  ASSERT_TRUE(core->selected.setSelection(many));
  EXPECT_FALSE(core->selected.canShield());
  planning->shield(true, false);
  EXPECT_FALSE(planning->store.shield.applications());
  EXPECT_EQ(planning->shielded(), (Shielded{0, 0, 3}));

  // A locked session whose apps are free for now keeps the clock rule.
  planning->shield(false, false);
  EXPECT_EQ(planning->shielded(), (Shielded{0, 0, 0}));
  EXPECT_FALSE(planning->store.shield.applicationCategories() || planning->store.shield.webDomainCategories());
  EXPECT_EQ(planning->store.dateAndTime.requireAutomaticDateAndTime, true);
  // The next shield call has the same arguments as the one above, yet now it drops the clock rule:
  // that rule hangs on the session still being locked, not on what shield is told.
  core->ending.finish(local(2025, 6, 10, 9, 10), false, true);
  planning->shield(false, false);
  EXPECT_FALSE(planning->store.dateAndTime.requireAutomaticDateAndTime);
  for (const auto& store : planning->settings.all()) EXPECT_FALSE(store->shield.webDomains());
}

TEST_F(PlanningTest, TheEngineHoldsNineStoresThatReportEveryShieldAssignment) {
  std::vector<std::string> names;
  for (const auto& store : planning->settings.all()) names.push_back(store->name.rawValue);
  EXPECT_EQ(names, (std::vector<std::string>{"vamsu.zuvezi", "vamsu.zuvezi.1", "vamsu.zuvezi.2", "vamsu.zuvezi.3",
                                             "vamsu.zuvezi.4", "vamsu.zuvezi.5", "vamsu.zuvezi.6", "vamsu.zuvezi.7",
                                             "vamsu.volg"}));
  std::vector<std::string> reported;
  planning->settings.onChange = [&](ManagedSettingsStore& store) { reported.push_back(store.name.rawValue); };
  const std::set<ApplicationToken> apps{{"org.game"}};
  // The same set is assigned twice on purpose. Both assignments must be reported, so a store may
  // not skip one because the value is unchanged.
  planning->followStore.shield.setApplications(apps);
  planning->followStore.shield.setApplications(apps);
  planning->store.shield.setWebDomainCategories(ShieldPolicy<WebDomainToken>::all());
  // Neither this nor the next assignment belongs to the shield, so neither is reported; the single
  // "vamsu.zuvezi" below comes from the web categories.
  planning->store.application.denyAppRemoval = true;
  planning->store.dateAndTime.requireAutomaticDateAndTime = true;
  EXPECT_EQ(reported, (std::vector<std::string>{"vamsu.volg", "vamsu.volg", "vamsu.zuvezi"}));

  // The blocker sees every store's apps and sites, not the categories. The
  // registration applies the stored followed lock, and with none it clears
  // the follow store: its apps are shielded again once the blocker is there.
  RecordingBlocker blocker;
  registerLockPlanning(*core, *planning, &blocker);
  EXPECT_FALSE(planning->followStore.shield.applications());
  planning->followStore.shield.setApplications(apps);
  planning->store.shield.setWebDomains(std::set<WebDomainToken>{{"video.example"}});
  // The app was set on the follow store and the site on the main store, so the blocker's view has
  // to be put together from more than one store.
  EXPECT_EQ(blocker.apps, (std::set<std::string>{"org.game"}));
  EXPECT_EQ(blocker.domains, (std::set<std::string>{"video.example"}));
  planning->clear(names::followStoreName);
  // Clearing a store also has to reach the blocker, or the app would stay blocked with no store
  // asking for it.
  EXPECT_TRUE(blocker.apps.empty());
  EXPECT_FALSE(planning->followStore.shield.applications());
}

TEST_F(PlanningTest, TheAppsOwnTokenIsNeverShielded) {
  FamilyActivitySelection chosen;
  chosen.applicationTokens = {{"nl.vamsu.tirlu"}, {"org.game"}};
  chosen.categoryTokens = {{"games"}};
  ASSERT_TRUE(core->selected.setSelection(chosen));
  core->defaults.set(keys::ownApp, QByteArray(R"({"id":"nl.vamsu.tirlu"})"));
  // No session was begun here: the second argument alone puts the shield up, just as the first one
  // alone does in the limits test.
  planning->shield(false, true);
  EXPECT_EQ(planning->store.shield.applications(), (std::set<ApplicationToken>{{"org.game"}}));
  // The own token can simply be left out of the app list, but a category could still cover the
  // app. There it goes in as an exception; the web categories need none.
  EXPECT_EQ(planning->store.shield.applicationCategories(),
            ShieldPolicy<ApplicationToken>::specific({{"games"}}, {{"nl.vamsu.tirlu"}}));
  EXPECT_EQ(planning->store.shield.webDomainCategories(), ShieldPolicy<WebDomainToken>::specific({{"games"}}));

  core->defaults.set(keys::ownApp, QByteArray("not json"));
  // A stored value that does not parse gives no own token.
  EXPECT_FALSE(planning->selfToken());
  planning->store.shield.setApplicationCategories(ShieldPolicy<ApplicationToken>::all());
  // The policy for all categories names none of them and so adds nothing to the count. The web
  // policy set by shield above still names "games" and is cleared here so that it cannot count
  // either.
  planning->store.shield.setWebDomainCategories(std::nullopt);
  EXPECT_EQ(planning->shielded().categories, 0);
}

TEST_F(PlanningTest, AnHourOfASessionFiresTimersOnlyAtItsBeginsAndEnds) {
  RecordingBlocker blocker;
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  registerLockPlanning(*core, *planning, &blocker);
  std::vector<std::string> fired;
  const auto note = [&](const char* what) {
    return [this, &fired, what](const DeviceActivityName& n) {
      fired.push_back(std::string(what) + " " + n.rawValue + " " +
                      QDateTime::fromMSecsSinceEpoch(wall.nowMillis()).toString("HH:mm:ss").toStdString());
    };
  };
  const auto started = planning->center.started;
  const auto ended = planning->center.ended;
  // The earlier handlers are called on after the note. Without them the registered planning would
  // miss the begins and ends, and neither the shield nor the next blocks would follow.
  planning->center.started = [&, n = note("start")](const DeviceActivityName& name) { n(name); started(name); };
  planning->center.ended = [&, n = note("end")](const DeviceActivityName& name) { n(name); ended(name); };
  // Whatever beginning and registering left waiting is run now and then forgotten, so that fired
  // holds only what the passing of time causes.
  drain();
  fired.clear();

  std::vector<std::string> timers;
  // The loop steps from one due timer to the next instead of straight to 11:00, so any extra
  // wake-up in between would show up in the list. A timer due at exactly 11:00 is still run. Due
  // times are in microseconds, hence the 1e6 and the division by 1000.
  while (const auto due = wall.nextDue()) {
    if (*due > static_cast<std::int64_t>(secondsSince1970(local(2025, 6, 10, 11, 0)) * 1e6)) break;
    timers.push_back(QDateTime::fromMSecsSinceEpoch(*due / 1000).toString("HH:mm:ss").toStdString());
    runTo(dateFromMicros(*due));
  }
  EXPECT_EQ(timers, (std::vector<std::string>{"10:25:00", "10:30:00", "10:55:00", "11:00:00"}));
  EXPECT_EQ(fired, (std::vector<std::string>{"end vamsu.blok.0 10:25:00", "start vamsu.blok.1 10:30:00",
                                             "end vamsu.blok.1 10:55:00", "start vamsu.blok.2 11:00:00"}));
  EXPECT_TRUE(shieldUp());
  EXPECT_EQ(blocker.apps, (std::set<std::string>{"org.chat.two", "org.game.one"}));
  EXPECT_EQ(blocker.domains, (std::set<std::string>{"video.example"}));
}

TEST_F(PlanningTest, ARestartPlansAfreshAndShieldsBeforeAnyTimerFires) {
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  setWall(local(2025, 6, 10, 10, 12));
  restart();
  // The restarted planning has no shield of its own yet; it is the registration below that reads
  // the session and puts the shield up.
  EXPECT_FALSE(shieldUp());
  RecordingBlocker blocker;
  registerLockPlanning(*core, *planning, &blocker);
  EXPECT_TRUE(shieldUp()) << "before any timer or report";
  EXPECT_FALSE(blocker.apps.empty());
  std::vector<std::string> names;
  for (const auto& n : planning->center.activities()) names.push_back(n.rawValue);
  EXPECT_EQ(names, (std::vector<std::string>{"vamsu.blok.0", "vamsu.blok.1", "vamsu.grens"}));

  // Each edge is looked at one second before and at its moment, so a change that comes early fails
  // as well as one that comes late.
  runTo(local(2025, 6, 10, 10, 24, 59));
  EXPECT_TRUE(shieldUp());
  runTo(local(2025, 6, 10, 10, 25));
  EXPECT_FALSE(shieldUp());
  EXPECT_TRUE(blocker.apps.empty());
  runTo(local(2025, 6, 10, 10, 29, 59));
  EXPECT_FALSE(shieldUp());
  runTo(local(2025, 6, 10, 10, 30));
  EXPECT_TRUE(shieldUp());
  EXPECT_TRUE(scheduleOf("vamsu.blok.2")) << "block 0's end planned block 2";
}

TEST_F(PlanningTest, AMovedWallClockIsPlannedOnTrustedTime) {
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  registerLockPlanning(*core, *planning, nullptr);
  runTo(local(2025, 6, 10, 10, 10));
  ASSERT_TRUE(shieldUp());

  // Two hours on: the timers of 10:25 and 10:30 fire at once and change
  // nothing; the first of them re-plans on trusted time.
  int starts = 0;
  const auto started = planning->center.started;
  planning->center.started = [&](const DeviceActivityName& n) {
    ++starts;
    started(n);
  };
  // The two calls belong together: the wall goes from 10:10 to 12:10 while trusted time stays at
  // 10:10. The session therefore keeps its place in block 0, with fifteen minutes to go.
  boot.wallJumps(7200);
  setWall(local(2025, 6, 10, 12, 10));
  drain();
  EXPECT_TRUE(shieldUp());
  EXPECT_NEAR(core->defaults.get(keys::clockPlanned).value_or(0), 7200.0, 0.01);
  // Block 0 is still 10:00 to 10:25 in trusted time; with the skew of 7200 seconds the device has
  // to see it as 12:00 to 12:25.
  EXPECT_EQ(scheduleOf("vamsu.blok.0"), (DeviceActivitySchedule{hms(12, 0), hms(12, 25), false}));
  EXPECT_EQ(scheduleOf("vamsu.blok.1"), (DeviceActivitySchedule{hms(12, 30), hms(12, 55), false}));
  EXPECT_EQ(starts, 1) << "block 0 armed again, inside";

  runTo(local(2025, 6, 10, 12, 24, 59));
  EXPECT_TRUE(shieldUp());
  runTo(local(2025, 6, 10, 12, 25));
  EXPECT_FALSE(shieldUp());
  EXPECT_NEAR(secondsSince1970(core->trustedNow()), secondsSince1970(local(2025, 6, 10, 10, 25)), 0.01);

  // Set back at 10:40 trusted: one full re-plan on the next look.
  runTo(local(2025, 6, 10, 12, 40));
  // 12:40 on the device is 10:40 trusted, so taking the two hours off again brings both clocks
  // together and the planned skew back to 0.
  boot.wallJumps(-7200);
  setWall(local(2025, 6, 10, 10, 40));
  drain();
  planning->ensureScheduled(core->trustedNow());
  drain();
  EXPECT_NEAR(core->defaults.get(keys::clockPlanned).value_or(-1), 0.0, 0.01);
  const auto block1 = scheduleOf("vamsu.blok.1");
  ASSERT_TRUE(block1);
  EXPECT_EQ(block1->intervalEnd, hms(10, 55));
  planning->ensureScheduled(core->trustedNow());
  // With the skew unchanged since the last planning, a second look must leave the planned block as
  // it is.
  EXPECT_EQ(scheduleOf("vamsu.blok.1"), block1);
  runTo(local(2025, 6, 10, 10, 55));
  EXPECT_FALSE(shieldUp());
  runTo(local(2025, 6, 10, 11, 0));
  EXPECT_TRUE(shieldUp());
}

// The night the clocks go back: a 50/10 session from 01:30 summer time.
TEST_F(PlanningTest, BlocksInTheRepeatedHourLockAndFreeAtTheirOwnMoments) {
  // The variable only picks the start moment. Any value but America/New_York, or none, takes the
  // Amsterdam night, so the process has to run in the matching zone for the repeated hour to fall
  // inside the session.
  const std::string zone = qEnvironmentVariable("TZ").toStdString();
  // 01:30 CEST on 26 October 2025; in New York 00:30 EDT on 2 November, so
  // that the hour 01:00–02:00 is repeated in the session's second block.
  const std::int64_t start = zone == "America/New_York" ? 1762057800 : 1761435000;
  const Date begun = dateFromSeconds(static_cast<double>(start));
  beginLocked(begun, 50, 10);
  registerLockPlanning(*core, *planning, nullptr);

  const auto at = [&](std::int64_t seconds) { return dateFromSeconds(static_cast<double>(start + seconds)); };
  // Block n is up from 60n to 60n + 50 minutes of elapsed time, whatever the clock reads. In
  // Amsterdam the second block runs from 02:30 summer time to 02:20 winter time, so its end reads
  // earlier than its begin; a plan that compared only the readings would go wrong here.
  struct Step {
    std::int64_t after;  // seconds since the start
    bool up;
  } steps[] = {{49 * 60, true},        {50 * 60 + 1, false}, {60 * 60 + 1, true},  {109 * 60, true},
               {110 * 60 + 1, false},  {119 * 60, false},    {120 * 60 + 1, true}, {169 * 60, true},
               {170 * 60 + 1, false},  {180 * 60 + 1, true}, {230 * 60 + 1, false}};
  for (const Step& s : steps) {
    runTo(at(s.after));
    EXPECT_EQ(shieldUp(), s.up) << zone << " " << s.after / 60 << " min after the start";
  }
}

}  // namespace
}  // namespace vamsu::lock::testing
