// Following a lock that runs on another device, and stops reported by other
// devices, over a real preferences file with a recording planning.
#include <QDateTime>

#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;
using testing::PlanningCall;

// Feeds the core leads, which describe a session running on another device, and checks what
// reaches the store named "vamsu.volg": filled while the lead's block runs, cleared when the lead
// pauses, is freed or gives way to a session of this device. A lead goes in through `follow`, and
// `applyLead` or the end of the armed activity evaluates it again later. A tap frees this device
// and leaves a mark with the session's id, so that the same lead does not lock it again. Stops
// reported by other devices act on this device's own session instead.
class FollowTest : public CoreFixture {
 protected:
  const Date now = dateAt("2024-05-10T14:00:00+02:00");
  FollowTest() { setWall(now); }

  // A session of 25-minute blocks that began 10 minutes ago elsewhere.
  Lead running(std::string id = "S1") const {
    Lead lead;
    lead.device = "iPhone";
    lead.id = std::move(id);
    lead.start = now - minutes(10);
    lead.block = 25;
    lead.pause = 5;
    return lead;
  }
  // Keeps just the calls that change a shield store and leaves the recording as it is, so tests
  // can still look up the arming calls afterwards.
  std::vector<PlanningCall> storeCalls() const {
    std::vector<PlanningCall> found;
    for (const PlanningCall& call : planning.calls) {
      if (call.name == "fill" || call.name == "clear") found.push_back(call);
    }
    return found;
  }
};

TEST_F(FollowTest, ALiveLeadShieldsTheSelectionUntilItsNextBoundary) {
  select(2, 1);
  core.follow(running(), now);
  EXPECT_EQ(core.followed.following(), "iPhone");
  FamilyActivitySelection shown = core.selection();
  EXPECT_EQ(storeCalls(), (std::vector<PlanningCall>{{"fill", {std::string("vamsu.volg"), shown}}}));
  // The block of 25 minutes began 10 minutes ago, so its end is 15 minutes away.
  EXPECT_EQ(core.defaults.get(keys::followNext), now + minutes(15));
  EXPECT_EQ(planning.named("startMonitoring").size(), 1u);
}

TEST_F(FollowTest, AFreedLeadIsNotAppliedButKept) {
  select(1);
  core.follow(running(), now);
  planning.take();

  // The tap of the user frees this device from the lead.
  EXPECT_EQ(core.tap(now + minutes(1)), Outcome::released(std::nullopt, std::nullopt));
  EXPECT_EQ(storeCalls(), (std::vector<PlanningCall>{{"clear", {std::string("vamsu.volg")}}}));
  EXPECT_FALSE(core.defaults.exists(keys::follow.name));
  // The lead itself stays stored. What holds it back is the mark with its session id.
  EXPECT_EQ(core.followed.lead(), running());
  EXPECT_EQ(core.followed.followStops(), (std::vector<ZuveziCore::FollowStop>{{"S1", now + minutes(1)}}));
  EXPECT_FALSE(core.defaults.flag(keys::active));

  planning.take();
  // Applying again must not fill the store. Without the mark, the lead would still be in its block
  // at this time and would lock the device again.
  core.applyLead(now + minutes(2));
  EXPECT_EQ(storeCalls(), (std::vector<PlanningCall>{{"clear", {std::string("vamsu.volg")}}}));
  EXPECT_FALSE(core.followed.following().has_value());
}

TEST_F(FollowTest, ATapIsRefusedWhileAFixedLeadCountsDown) {
  select(1);
  Lead fixed = running();
  fixed.fixed = true;
  // A fixed lead with a known end cannot be tapped away. The outcome gives the minutes left, and
  // no mark is written.
  fixed.stopAt = now + minutes(20);
  core.follow(fixed, now);
  EXPECT_EQ(core.tap(now), Outcome::locked(20));
  EXPECT_EQ(core.followed.following(), "iPhone");
  EXPECT_TRUE(core.followed.followStops().empty());
}

TEST_F(FollowTest, AFifthFreedSessionDropsTheOldestMark) {
  // Every round brings a new id, so the marks of earlier rounds do not hold the lead back and each
  // tap has something to release.
  for (int i = 1; i <= 5; ++i) {
    core.follow(running("S" + std::to_string(i)), now);
    EXPECT_EQ(core.tap(now + Seconds(i)), Outcome::released(std::nullopt, std::nullopt));
  }
  // Four marks are kept, oldest first. The fifth pushes out S1.
  std::vector<ZuveziCore::FollowStop> expected{
      {"S2", now + Seconds(2)}, {"S3", now + Seconds(3)}, {"S4", now + Seconds(4)}, {"S5", now + Seconds(5)}};
  EXPECT_EQ(core.followed.followStops(), expected);
  EXPECT_EQ(core.followed.followFreedIds(), (std::set<std::string>{"S2", "S3", "S4", "S5"}));
}

TEST_F(FollowTest, ForgettingFreedMarks) {
  core.follow(running("S1"), now);
  core.tap(now);
  core.follow(running("S2"), now);
  core.tap(now);

  // The set names the marks to keep, not those to drop. Both are in it, so nothing changes and the
  // call returns false.
  EXPECT_FALSE(core.forgetFreed({"S1", "S2"}, now));
  EXPECT_TRUE(core.forgetFreed({"S2"}, now));
  EXPECT_EQ(core.followed.followFreedIds(), (std::set<std::string>{"S2"}));
  // A mark lasts until a day after the session's start.
  EXPECT_TRUE(core.forgetFreed({"S2"}, now - minutes(10) + Seconds(86400)));
  EXPECT_FALSE(core.defaults.exists(keys::followFreed.name));

  core.follow(running("S3"), now);
  core.tap(now);
  // An empty set keeps nothing. The key is removed instead of left as an empty list, and a second
  // call finds nothing to change.
  EXPECT_TRUE(core.forgetFreed({}, now));
  EXPECT_FALSE(core.defaults.exists(keys::followFreed.name));
  EXPECT_FALSE(core.forgetFreed({}, now));
}

TEST_F(FollowTest, OldKeysAndExpiredMarksArePrunedWhenTheLeadIsApplied) {
  storeRaw(keys::followFree.name, true);
  storeRaw(keys::followFreeAt.name, 3.0);
  // A mark whose end lies far in the past. No lead is stored here, so the pruning has to happen
  // even when there is nothing to apply.
  storeRaw(keys::followFreed.name, PrefList{PrefMap{{"sessie", "oud"}, {"op", PrefDate{1.0}}, {"tot", PrefDate{2.0}}}});
  core.applyLead(now);
  EXPECT_FALSE(core.defaults.exists(keys::followFree.name));
  EXPECT_FALSE(core.defaults.exists(keys::followFreeAt.name));
  EXPECT_FALSE(core.defaults.exists(keys::followFreed.name));
}

TEST_F(FollowTest, ALeadThatEndedIsForgotten) {
  Lead over = running();
  // The lead ended a minute before it arrives, so it is dropped at once instead of being stored
  // for later.
  over.stopAt = now - minutes(1);
  core.follow(over, now);
  EXPECT_FALSE(core.defaults.exists(keys::followSession.name));
  EXPECT_FALSE(core.followed.following().has_value());
}

TEST_F(FollowTest, WithAnOwnSessionALiveLeadIsKeptButNotApplied) {
  select(1);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  planning.take();
  core.follow(running(), now);
  // The session of this device takes precedence: the follow store is cleared, while the lead stays
  // stored.
  EXPECT_EQ(storeCalls(), (std::vector<PlanningCall>{{"clear", {std::string("vamsu.volg")}}}));
  EXPECT_FALSE(core.followed.following().has_value());
  EXPECT_EQ(core.followed.lead(), running());
}

TEST_F(FollowTest, OverFiftyAppsTheFollowStoreShieldsCategoriesAndSitesOnly) {
  select(51, 3, 2);
  core.follow(running(), now);
  FamilyActivitySelection shown = core.selection();
  // At 51 the apps are one over the limit, and all of them are left out of the store, not just the
  // surplus one. The stored selection keeps them.
  shown.applicationTokens.clear();
  EXPECT_EQ(storeCalls(), (std::vector<PlanningCall>{{"fill", {std::string("vamsu.volg"), shown}}}));
}

// A lead is always stored: one whose texts are not UTF-8 keeps the lock on.
TEST_F(FollowTest, ALeadWithTextThatIsNotUtf8IsStoredAndApplied) {
  select(1);
  Lead odd = running();
  odd.device = "iPhone \xff\xfe";
  odd.courseName = std::string("Wiskunde \xc3");
  core.follow(odd, now);
  ASSERT_TRUE(core.followed.lead().has_value());
  EXPECT_EQ(core.followed.lead()->id, "S1");
  // Each of the two invalid bytes becomes one replacement character, so the name stays readable
  // and the lead can be stored.
  EXPECT_EQ(core.followed.following(), "iPhone \xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(planning.named("fill").size(), 1u);
}

TEST_F(FollowTest, SharedSessionIdIsTheStoredIdOrTheStartInMilliseconds) {
  EXPECT_EQ(core.running.sharedSessionId(), std::nullopt);
  core.life.begin(now, {.source = "tik", .tapped = true, .id = "A-1"});
  EXPECT_EQ(core.running.sharedSessionId(), "A-1");
  core.defaults.remove(keys::sessionId.name);
  // The fraction makes 499.6 milliseconds, which must round to 500. Cutting it off would give 499,
  // a different id for the same session.
  core.defaults.set(keys::start, dateFromSeconds(1715342400.4996));
  EXPECT_EQ(core.running.sharedSessionId(), "tik-1715342400500");
}

TEST_F(FollowTest, RemoteStops) {
  select(1);
  const auto begin = [&] { core.life.begin(now, {.locked = false, .source = "app", .id = "S9"}); };
  begin();
  // The id has to match the running session, whatever the time of the stop.
  EXPECT_FALSE(core.remoteStop("S8", now + minutes(20), now + minutes(20)));
  EXPECT_TRUE(core.defaults.flag(keys::active));
  // A stop from far before the start is not this session's.
  EXPECT_FALSE(core.remoteStop("S9", now - Seconds(301), now + minutes(20)));

  // A stop later than now ends the session now.
  EXPECT_TRUE(core.remoteStop("S9", now + minutes(40), now + minutes(20)));
  EXPECT_FALSE(core.defaults.flag(keys::active));
  PrefList records = core.pendingSessions();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].get<PrefMap>()->at("minuten"), PrefValue(std::int64_t{20}));

  // One a little before the start ends it at its start: nothing to record.
  begin();
  // 200 seconds early is still accepted, unlike the 301 above, which leaves room for clocks that
  // differ between devices. The end is moved up to the start, and a session without length leaves
  // no second record.
  EXPECT_TRUE(core.remoteStop("S9", now - Seconds(200), now + minutes(20)));
  EXPECT_FALSE(core.defaults.flag(keys::active));
  EXPECT_EQ(core.pendingSessions().size(), 1u);
}

TEST_F(FollowTest, TheFollowActivityIsArmedOnceAndAgainAfterARestart) {
  select(1);
  core.follow(running(), now);
  // The next boundary is the same as ten seconds ago and the activity is still running, so nothing
  // is armed again.
  core.applyLead(now + Seconds(10));
  EXPECT_EQ(planning.named("startMonitoring").size(), 1u);
  planning.running.clear();  // a new process: the activity table is empty
  core.applyLead(now + Seconds(20));
  EXPECT_EQ(planning.named("startMonitoring").size(), 2u);
}

TEST_F(FollowTest, ABoundaryWhoseWindowCrossesMidnightIsArmedWithFullDates) {
  select(1);
  const QDateTime late(QDate(2024, 5, 10), QTime(23, 50));
  const Date t = dateFromMillis(static_cast<double>(late.toMSecsSinceEpoch()));
  Lead lead = running();
  // The block began at 23:40. The window opens at 23:49, sixteen minutes before the boundary, so
  // it spans two dates.
  lead.start = t - minutes(10);  // its block ends at 00:05
  core.follow(lead, t);
  const auto calls = planning.named("startMonitoring");
  ASSERT_EQ(calls.size(), 1u);
  const auto schedule = std::get<DeviceActivitySchedule>(calls[0].arguments[1]);
  EXPECT_EQ(schedule.intervalStart, (DateComponents{2024, 5, 10, 23, 49, 0, std::nullopt}));
  EXPECT_EQ(schedule.intervalEnd, (DateComponents{2024, 5, 11, 0, 5, 0, std::nullopt}));
  EXPECT_FALSE(schedule.repeats);
}

TEST_F(FollowTest, TheEndOfTheFollowActivityAppliesTheLeadAtItsBoundary) {
  select(1);
  core.follow(running(), now);
  const Date boundary = now + minutes(15);
  ASSERT_EQ(core.defaults.get(keys::followNext), boundary);
  planning.take();

  // 31 seconds early is too soon: no call reaches the planning and the boundary stays as it was.
  core.followed.followEnded(boundary - Seconds(31));
  EXPECT_TRUE(planning.calls.empty());
  EXPECT_EQ(core.defaults.get(keys::followNext), boundary);

  // 29 seconds early counts as the boundary itself. Evaluated at the real time, the lead would
  // still be in its block and the pause would be missed.
  core.followed.followEnded(boundary - Seconds(29));
  // At the boundary the lead's pause begins: the store is cleared until the
  // next block.
  EXPECT_EQ(storeCalls(), (std::vector<PlanningCall>{{"clear", {std::string("vamsu.volg")}}}));
  EXPECT_EQ(core.defaults.get(keys::followNext), boundary + minutes(5));
  // A pause of the lead does not end the following.
  EXPECT_EQ(core.followed.following(), "iPhone");
}

TEST_F(FollowTest, AFailedArmingIsNoted) {
  select(1);
  // Makes the planning refuse to arm. The failure must end up in the preferences, since `follow`
  // gives the test no result to check.
  planning.refuseMonitoring = true;
  core.follow(running(), now);
  EXPECT_TRUE(core.defaults.flag(keys::planFailed));
}

}  // namespace
}  // namespace vamsu::lock
