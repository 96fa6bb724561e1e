// The lock state map the app side reads: names, JSON types and values per
// scenario, over a real preferences file with a recording planning.
#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;

// Moments in the map are whole milliseconds in floating-point numbers.
Json ms(Date t) { return Json(std::round(millisSince1970(t))); }

// The wall clock is set to start once, and a test moves through a session by passing a later
// moment to core.state. Whole maps are compared against idleMap with a few keys changed, so an
// unexpected change in some other key fails as well.
class StateTest : public CoreFixture {
 protected:
  // 14:00 at +02:00 is 12:00 UTC, or 1715342400 seconds since the epoch, the number the raw "op"
  // date further down builds on.
  const Date start = dateAt("2024-05-10T14:00:00+02:00");
  StateTest() { setWall(start); }

  // Compared as text, so that an integer where a floating-point number
  // belongs (or the other way round) and the order of the keys count.
  static void expectSame(const Json& actual, const Json& expected) {
    EXPECT_EQ(actual.dump(), expected.dump());
  }
  static Json without(Json map, std::initializer_list<const char*> names) {
    for (const char* name : names) map.erase(name);
    return map;
  }
  // Writes the rhythm straight into the preferences, in minutes. With 25 and 5, blocks begin 30
  // minutes apart.
  void blocks(std::int64_t block, std::int64_t pause) {
    core.defaults.set(keys::planBlock, block);
    core.defaults.set(keys::planPause, pause);
  }
};

// Returns a fresh map per call, so a test may change or erase its keys freely. Parsing it from
// text keeps the counts integers, which the comparison by dump tells apart from floating-point
// numbers.
Json idleMap() {
  return Json::parse(R"({
    "volg": "", "vrijgemaakt": [], "toestemming": "ja", "apps": 0, "categorieen": 0, "sites": 0,
    "actief": false, "blok": 0, "pauze": 0, "slotKan": false, "slotKanZonder": false, "apparaat": false,
    "gepland": true, "eiland": true, "tikpunten": 0, "zonderTikpunt": false, "verwijderBlok": false,
    "nietStoren": false, "uittikkenMetTikpunt": false,
    "plan": {"blok": 0, "pauze": 0, "vast": false}
  })");
}

TEST_F(StateTest, WithoutASessionOnlyTheKeysOfEveryAnswerAndThePlan) {
  const Json map = core.state(start);
  expectSame(map, idleMap());
  // The plan counts as one key here. The number also fails when a key is added to both the state
  // and idleMap, which the comparison above would let through.
  EXPECT_EQ(map.size(), 20u);
}

TEST_F(StateTest, ThePlanAndTheConditionalKeysWithoutASession) {
  blocks(25, 5);
  // The 25/5 rhythm stored just before gives way to this end rule: the map shows a block of 40
  // minutes with a pause of 10, and the rule itself appears as "af" in plan.einde.
  core.defaults.set(keys::planEndKind, std::string("vrij"));
  core.defaults.set(keys::planEndMinutes, std::int64_t{40});
  core.defaults.set(keys::planFixed, true);
  core.suggest("v1", "Wiskunde", std::nullopt, "v2", "Biologie");
  core.setPlanTask("t1", "Opgave 3", std::nullopt, start);
  core.defaults.set(keys::clockSkew, 2.5);
  // The end lies 6.6e6 milliseconds after the start, which is 6600 seconds, or the 110 minutes
  // stored beside it.
  storeRaw(keys::tableResult.name, PrefMap{{"minuten", 110}, {"start", 1.0e12}, {"eind", 1.0e12 + 6.6e6}});
  storeRaw(keys::islandTimer.name, false);
  // This flag appears inverted in the map: true here gives "gepland" false.
  storeRaw(keys::planFailed.name, true);
  storeRaw(keys::withoutTouchpoint.name, true);
  storeRaw(keys::tapOutWithTouchpoint.name, true);
  // The first record's "op" is 62.5 ms past the whole second and comes out as 63. The second
  // record has no "op" and is left out of "vrijgemaakt"; "tot" does not reach the map.
  storeRaw(keys::followFreed.name, PrefList{PrefMap{{"sessie", "S1"}, {"op", PrefDate{1715342400.0625}},
                                                    {"tot", PrefDate{1815342400.0}}},
                                            PrefMap{{"sessie", "zonder op"}, {"tot", PrefDate{1815342400.0}}}});
  // The order is apps, sites, categories. 51 apps is one over the limit, which brings the
  // "opnieuw" key.
  select(51, 2, 3);

  Json expected = idleMap();
  expected["vrijgemaakt"] = Json::parse(R"([{"sessie": "S1", "op": 1715342400063.0}])");
  expected["apps"] = 51;
  expected["categorieen"] = 3;
  expected["sites"] = 2;
  // A release rule becomes a stop rule in one block of about that length.
  expected["blok"] = 40;
  expected["pauze"] = 10;
  expected["gepland"] = false;
  expected["eiland"] = false;
  expected["zonderTikpunt"] = true;
  expected["uittikkenMetTikpunt"] = true;
  // Removing the plan before setting it again moves it behind "klokScheef", "opnieuw" and
  // "tafelKlaar", because the comparison counts the order of the keys.
  expected.erase("plan");
  expected["klokScheef"] = 3;
  expected["opnieuw"] = true;
  expected["tafelKlaar"] = Json::parse(R"({"eind": 1000006600000.0, "minuten": 110, "start": 1000000000000.0})");
  expected["plan"] = Json::parse(R"({"blok": 40, "pauze": 10, "vast": true, "einde": {"soort": "af", "minuten": 40},
                                     "vakId": "v1", "vak": "Wiskunde", "taakId": "t1", "taak": "Opgave 3"})");
  expectSame(core.state(start), expected);
}

TEST_F(StateTest, TheClockSkewIsRoundedHalfAwayFromZero) {
  // A null stands for a key that must be absent. A skew of exactly 0.0 leaves the key out, while
  // 0.4 keeps it and shows 0, so presence does not depend on the rounded value.
  for (const auto& [skew, shown] : std::vector<std::pair<double, Json>>{{2.5, 3}, {-2.5, -3}, {0.4, 0}, {0.0, nullptr}}) {
    SCOPED_TRACE(skew);
    core.defaults.set(keys::clockSkew, skew);
    const Json map = core.state(start);
    if (shown.is_null()) {
      EXPECT_FALSE(map.contains("klokScheef"));
    } else {
      expectSame(map["klokScheef"], shown);
    }
  }
}

TEST_F(StateTest, TheSelectionLimits) {
  struct Case {
    int apps, sites, categories;
    bool again, can;
  };
  // The hook is static and would outlast this test's core, so it is cleared again below.
  ZuveziCore::setCameraPaired([] { return true; });
  // Apps and sites are limited to 50 apiece and are not added up: 50 of both passes, 51 of either
  // does not. 60 categories pass too.
  for (const Case& c : {Case{51, 0, 0, true, false}, Case{50, 50, 0, false, true}, Case{0, 51, 0, true, false},
                        Case{0, 0, 60, false, true}}) {
    // Packs the three counts into one number for the failure message: 50 apps with 50 sites reads
    // 505000.
    SCOPED_TRACE(c.apps * 10000 + c.sites * 100 + c.categories);
    select(c.apps, c.sites, c.categories);
    const Json map = core.state(start);
    EXPECT_EQ(map.contains("opnieuw"), c.again);
    EXPECT_EQ(map["slotKanZonder"], c.can);
    EXPECT_EQ(map["slotKan"], c.can);
    EXPECT_EQ(map["apparaat"], true);
  }
  // The 60 categories of the last case are still selected, so what changes now comes from the
  // pairing alone: "slotKan" needs it, "slotKanZonder" does not.
  ZuveziCore::setCameraPaired(nullptr);
  const Json map = core.state(start);
  EXPECT_EQ(map["apparaat"], false);
  EXPECT_EQ(map["slotKan"], false);
  EXPECT_EQ(map["slotKanZonder"], true);
}

TEST_F(StateTest, ALockedSessionInItsSecondBlock) {
  blocks(25, 5);
  select(1);
  planning.shieldedNow = {1, 0, 0};
  // Locked and tapped from the first moment, so "slotSinds" and "laatsteTik" both equal the start
  // below.
  core.life.begin(start, {.locked = true, .source = "tik", .tapped = true, .id = "S1"});
  // The first block runs from minute 0 to 25, its pause to 30 and the second block to 55, so
  // minute 40 is ten minutes into the second block.
  const Date now = start + minutes(40);

  Json expected = idleMap();
  expected["apps"] = 1;
  expected["actief"] = true;
  expected["blok"] = 25;
  expected["pauze"] = 5;
  expected["slotKanZonder"] = true;
  expected["plan"] = Json::parse(R"({"blok": 25, "pauze": 5, "vast": false})");
  expected["start"] = ms(start);
  expected["vast"] = false;
  expected["slot"] = true;
  expected["opSlot"] = Json::parse(R"({"apps": 1, "categorieen": 0, "sites": 0})");
  expected["slotSinds"] = ms(start);
  expected["laatsteTik"] = ms(start);
  expected["laatsteTikSoort"] = "start";
  expected["sessieId"] = "S1";
  expected["bron"] = "tik";
  expected["stopwatch"] = false;
  expected["fase"] = "blok";
  expected["faseIndex"] = 1;
  expected["faseBegin"] = ms(start + minutes(30));
  expected["faseTot"] = ms(start + minutes(55));
  // 25 minutes of the first block and 10 of the second make 2100 seconds; the pause between them
  // does not count.
  expected["focusSeconden"] = 35 * 60;
  expectSame(core.state(now), expected);

  // In the pause after it.
  const Json pause = core.state(start + minutes(57));
  expectSame(pause["fase"], "pauze");
  // The index counts blocks from zero, and a pause keeps the index of the block before it.
  expectSame(pause["faseIndex"], 1);
  expectSame(pause["faseBegin"], ms(start + minutes(55)));
  expectSame(pause["faseTot"], ms(start + minutes(60)));
  // Two full blocks of 25 minutes. The two minutes of pause already gone add nothing.
  expectSame(pause["focusSeconden"], 50 * 60);
}

TEST_F(StateTest, AnEndlessBlockIsAStopwatch) {
  // Without a block length this rule sets when the session stops but does not close the phase:
  // "stopOp" is there and "faseTot" is not.
  core.defaults.set(keys::planEndKind, std::string("af"));
  core.defaults.set(keys::planEndMinutes, std::int64_t{90});
  core.life.begin(start + Seconds(0.0625), {.source = "app"});
  const Json map = core.state(start + minutes(20));
  expectSame(map["stopwatch"], true);
  expectSame(map["fase"], "blok");
  expectSame(map["faseIndex"], 0);
  // Half a millisecond rounds away from zero.
  expectSame(map["start"], Json(std::round(millisSince1970(start)) + 63.0));
  expectSame(map["faseBegin"], map["start"]);
  EXPECT_FALSE(map.contains("faseTot"));
  // 90 minutes are 5400000 ms, counted from the real begin, so the same half millisecond rounds up
  // here.
  expectSame(map["stopOp"], Json(std::round(millisSince1970(start)) + 63.0 + 5400000.0));
  expectSame(map["bron"], "app");
  // The session began unlocked and without a tap, so both moments are left out of the map, not
  // sent as null.
  EXPECT_FALSE(map.contains("slotSinds"));
  EXPECT_FALSE(map.contains("laatsteTik"));
}

TEST_F(StateTest, AFinishedBreakShiftsTheRhythm) {
  blocks(25, 5);
  core.life.begin(start, {.source = "app"});
  // Ten minutes of break push the second block from 30-55 to 40-65, so minute 50 falls inside it.
  core.running.saveBreaks({{start + minutes(5), start + minutes(15)}});
  const Json map = core.state(start + minutes(50));
  expectSame(map["fase"], "blok");
  expectSame(map["faseIndex"], 1);
  expectSame(map["faseBegin"], ms(start + minutes(40)));
  expectSame(map["faseTot"], ms(start + minutes(65)));
  expectSame(map["pauzes"], Json::array({Json::array({ms(start + minutes(5)), ms(start + minutes(15))})}));
  EXPECT_FALSE(map.contains("pauzeVan"));

  // A break in progress.
  core.running.saveBreaks({{start + minutes(5), start + minutes(15)}, {start + minutes(48), start + minutes(58)}});
  const Json during = core.state(start + minutes(50));
  // By the rhythm minute 50 still belongs to the block that began at 40. The running break goes
  // first, and the phase takes the break's own bounds.
  expectSame(during["fase"], "pauze");
  expectSame(during["faseBegin"], ms(start + minutes(48)));
  expectSame(during["pauzeVan"], ms(start + minutes(48)));
  expectSame(during["faseTot"], ms(start + minutes(58)));
  expectSame(during["pauzeTot"], ms(start + minutes(58)));
}

TEST_F(StateTest, TheBreakOffers) {
  select(1);
  core.life.begin(start, {.locked = true, .source = "tik", .tapped = true});
  EXPECT_EQ(core.state(start + minutes(10))["pauzeNaTik"], true);
  EXPECT_FALSE(core.state(start + minutes(10)).contains("pauzeKan"));

  // Making the session soft swaps one offer for the other: "pauzeKan" appears and "pauzeNaTik"
  // goes.
  core.defaults.set(keys::sessionSoft, true);
  EXPECT_EQ(core.state(start + minutes(10))["pauzeKan"], true);
  EXPECT_FALSE(core.state(start + minutes(10)).contains("pauzeNaTik"));
  // A routine lock withdraws the offer although the session is still soft.
  planning.routine = [](Date) { return RoutineLock{}; };
  EXPECT_FALSE(core.state(start + minutes(10)).contains("pauzeKan"));
}

TEST_F(StateTest, AMealSession) {
  core.life.begin(start, {.source = "tik", .tapped = true, .table = "zt2345678abc"});
  Json map = core.state(start + minutes(5));
  expectSame(map["tafel"], true);
  expectSame(map["tafelCode"], "zt2345678abc");
  expectSame(map["tafelVraag"], ms(start + minutes(120)));
  // That this is a meal session is stored apart from its code, so losing the code drops
  // "tafelCode" and leaves "tafel" true.
  core.defaults.remove(keys::sessionPublicCode.name);
  map = core.state(start + minutes(5));
  EXPECT_FALSE(map.contains("tafelCode"));
  expectSame(map["tafel"], true);
}

TEST_F(StateTest, AnOverdueSessionIsFinishedFirstAndRoutinesAreSettled) {
  core.defaults.set(keys::planEndKind, std::string("af"));
  core.defaults.set(keys::planEndMinutes, std::int64_t{30});
  core.life.begin(start, {.source = "app"});
  storeRaw(keys::routines.name, PrefList{PrefMap{{"id", "r1"}}});
  // The session side gives "actief" as a boolean, so a text value shows which side won.
  planning.routines = Json::parse(R"({"routines": [{"id": "r1"}], "routineVolgende": 1.0e12, "actief": "routine"})");
  // Clears the calls recorded while the session began, so the names gathered below come from
  // core.state.
  planning.take();

  // Minute 45 is 15 past the planned end. The session is finished before the map is built, so
  // "start" is missing and the session waits in pendingSessions.
  const Json map = core.state(start + minutes(45));
  EXPECT_EQ(map["actief"], "routine");  // the routine state wins on a shared key
  EXPECT_EQ(map["routines"], Json::parse(R"([{"id": "r1"}])"));
  EXPECT_FALSE(map.contains("start"));
  EXPECT_EQ(core.pendingSessions().size(), 1u);
  std::vector<std::string> names;
  for (const auto& call : planning.calls) names.push_back(call.name);
  const auto sync = std::find(names.begin(), names.end(), "syncRoutineSchedules");
  ASSERT_NE(sync, names.end());
  // Settling must follow the sync directly, with no other planning call in between.
  EXPECT_EQ(*(sync + 1), "settleAll");
}

}  // namespace
}  // namespace vamsu::lock
