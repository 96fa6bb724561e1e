/*
 * Checks how the JSON map from the lock core is turned into a ZuveziState, and what that state
 * then answers. Most values of a wrong kind fall back to a default, while a few keys make fromMap
 * throw. Nested maps are tidied as they are read, and questions such as session() and appTapOn()
 * are worked out from the result. The platform is kept outside the single state and shared between
 * states, so the fixture resets it before and after a test.
 */
#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/lockmodel/ZuveziTypeError.h"

namespace vamsu::app {
namespace {

class Mirror : public ::testing::Test {
 protected:
  void SetUp() override { ZuveziState::resetPlatform(); }
  void TearDown() override { ZuveziState::resetPlatform(); }

  static ZuveziState read(const char* json) { return ZuveziState::fromMap(Json::parse(json)); }
};

Moment ms(std::int64_t millis) { return momentOfMicros(millis * 1000); }

// The next test compares with ZuveziState(), so this one first fixes what those defaults are.
TEST_F(Mirror, AnEmptyMapGivesTheDefaults) {
  const ZuveziState s = read("{}");
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.permission, "open");
  EXPECT_EQ(s.block, 50);
  EXPECT_EQ(s.pause, 10);
  EXPECT_TRUE(s.fixed);
  EXPECT_TRUE(s.hasPoint);
  EXPECT_TRUE(s.islandTimer);
  EXPECT_TRUE(s.dndAvailable);
  EXPECT_FALSE(s.locked);
  EXPECT_EQ(s.points, std::nullopt);
  EXPECT_EQ(s.dndAccess, std::nullopt);
  EXPECT_TRUE(s.breaks.empty());
  EXPECT_TRUE(s.routines.empty());
  EXPECT_TRUE(s.followFreed.empty());
  EXPECT_EQ(s.start, std::nullopt);
  EXPECT_EQ(s.planBlock, std::nullopt);
  EXPECT_EQ(s.endKind, std::nullopt);
  EXPECT_FALSE(s.planHasEnd());
  EXPECT_FALSE(s.allowed());
  EXPECT_EQ(s.session(), std::nullopt);
  EXPECT_EQ(s, ZuveziState());
}

TEST_F(Mirror, ValuesOfAnotherKindOrBeyondTheirTypeFallBack) {
  // Wrong kinds are not converted: the 0 for "vast" does not count as false, so fixed stays true.
  // Numbers too large for their field are dropped as well, such as 3e9, which exceeds the
  // 2147483647 of a 32-bit int.
  const ZuveziState s = read(R"({"actief": 1, "blok": "vijftig", "pauze": 1e300, "apps": -1e300, "tikpunten": 3e9,
    "vast": 0, "apparaat": null, "eiland": "nee", "start": 1e300, "stopOp": "morgen", "vak": 7, "sessieId": "",
    "nietStorenToegang": "ja", "opSlot": [1], "pauzes": {"a": 1}, "vrijgemaakt": {}, "tafelKlaar": 3,
    "routines": {"begin": 1}, "routineSlot": [], "plan": [1], "slot": "ja"})");
  EXPECT_EQ(s, ZuveziState());
  // Counts are cut toward zero: 25.9 gives 25, and -4.5 gives -4 where flooring would give -5.
  // Moments are rounded instead, so the 1000.5 below becomes 1001.
  EXPECT_EQ(read(R"({"blok": 25.9, "pauze": -4.5, "tikpunten": 2})").block, 25);
  EXPECT_EQ(read(R"({"pauze": -4.5})").pause, -4);
  // This is 2^64 - 1, the largest unsigned 64-bit integer. Forced into a signed type of that width
  // it would turn into -1, so it has to be refused before the conversion.
  EXPECT_EQ(read(R"({"tikpunten": 18446744073709551615})").points, std::nullopt);
  EXPECT_EQ(read(R"({"start": 1000.5})").start, ms(1001)) << "rounded half away from zero";
  EXPECT_EQ(read(R"({"start": -1000.5})").start, ms(-1001));
}

TEST_F(Mirror, PermissionRefusalAndFollowedDeviceMustBeStrings) {
  // These three keys do not fall back: a value of another kind makes fromMap throw, as does a
  // document that is not a map. Null is no error, and "toestemming":null reads as missing.
  for (const char* bad : {R"({"toestemming": 1})", R"({"geweigerd": ["opSlot"]})", R"({"volg": true})", "[]", "3"}) {
    EXPECT_THROW(read(bad), ZuveziTypeError) << bad;
  }
  const ZuveziState s = read(R"({"toestemming": "ja", "geweigerd": "", "volg": ""})");
  EXPECT_TRUE(s.allowed());
  EXPECT_EQ(s.refused, QString(""));
  EXPECT_EQ(s.followDevice, std::nullopt);
  EXPECT_EQ(read(R"({"toestemming": null, "volg": "iphone"})").permission, "open");
  EXPECT_EQ(read(R"({"volg": "iphone"})").followDevice, QString("iphone"));
}

// A "vrij" end with minutes above zero and no "blok" is rewritten to "af", and the block is taken
// from its minutes, held within 15 to 780: 900 gives 780 and 5 gives 15. endMinutes keeps the sent
// value. With 0 minutes, or 1e300 which reads as 0, the kind stays "vrij" and planHasEnd is false.
TEST_F(Mirror, PlanEndRule) {
  struct Case {
    const char* plan;
    std::optional<int> planBlock;
    std::optional<QString> endKind;
    int endMinutes;
    bool hasEnd;
  } cases[] = {
      {R"({"einde": {"soort": "vrij", "minuten": 900}})", 780, "af", 900, true},
      {R"({"einde": {"soort": "vrij", "minuten": 5}})", 15, "af", 5, true},
      {R"({"blok": 45, "einde": {"soort": "vrij", "minuten": 0}})", 45, "vrij", 0, false},
      {R"({"blok": 45, "einde": {"soort": "af", "minuten": 30}})", 45, "af", 30, true},
      {R"({"einde": {"soort": "", "minuten": 30}})", std::nullopt, std::nullopt, 30, false},
      {R"({"blok": "x", "einde": 5})", std::nullopt, std::nullopt, 0, false},
      {R"({"einde": {"soort": "vrij", "minuten": 1e300}})", std::nullopt, "vrij", 0, false},
  };
  for (const auto& c : cases) {
    const ZuveziState s = ZuveziState::fromMap(Json{{"plan", Json::parse(c.plan)}});
    EXPECT_EQ(s.planBlock, c.planBlock) << c.plan;
    EXPECT_EQ(s.endKind, c.endKind) << c.plan;
    EXPECT_EQ(s.endMinutes, c.endMinutes) << c.plan;
    EXPECT_EQ(s.planHasEnd(), c.hasEnd) << c.plan;
  }
  EXPECT_TRUE(read(R"({"plan": {"vast": true}})").planFixed);
}

TEST_F(Mirror, LockedCountsFreedSessionsMealAndRoutineLock) {
  // The counts are hidden during the "pauze" phase; with "blok" or no phase they are reported, and
  // a missing count is 0.
  EXPECT_EQ(read(R"({"opSlot": {"apps": 3}, "fase": "pauze"})").onLock, std::nullopt);
  EXPECT_EQ(read(R"({"opSlot": {"apps": 3}, "fase": "blok"})").onLock, (LockCounts{3, 0, 0}));
  EXPECT_EQ(read(R"({"opSlot": {"apps": 3, "categorieen": 2.5, "sites": 1}})").onLock, (LockCounts{3, 2, 1}));

  // While active, a missing "slot" means locked, and an explicit false undoes that.
  EXPECT_EQ(read(R"({"actief": true})").locked, true);
  EXPECT_EQ(read(R"({"actief": true, "slot": false})").locked, false);

  // An entry needs a non-empty session text and a moment above zero, so b, c, d, the empty name
  // and the bare 7 are dropped. Both entries for "a" stay, the second with 9.4 rounded to 9, and
  // followFreedIds merges them into one id.
  const ZuveziState freed = read(R"({"vrijgemaakt": [{"sessie": "a", "op": 5}, {"sessie": "b", "op": 0},
      {"sessie": "", "op": 5}, {"sessie": "c", "op": "5"}, {"sessie": "d", "op": -3}, 7, {"sessie": "a", "op": 9.4}]})");
  EXPECT_EQ(freed.followFreed, (std::vector<FreedSession>{{ms(5), "a"}, {ms(9), "a"}}));
  EXPECT_EQ(freed.followFreedIds(), std::set<QString>{"a"});

  EXPECT_EQ(read(R"({"tafelKlaar": {"code": "A1", "start": 1000, "eind": 2000, "minuten": 30.9}})").tableResult,
            (TableResult{QString("A1"), ms(2000), 30, ms(1000)}));
  EXPECT_EQ(read(R"({"tafelKlaar": {}})").tableResult, TableResult{});

  // "sinds" is required for a routine lock, while an unreadable "tot" just leaves its end open.
  EXPECT_EQ(read(R"({"routineSlot": {"tot": 5000}})").routineLock, std::nullopt);
  EXPECT_EQ(read(R"({"routineSlot": {"sinds": 1000, "tot": "straks"}})").routineLock,
            (RoutineLock{ms(1000), std::nullopt}));
  EXPECT_EQ(read(R"({"routineSlot": {"sinds": 1000, "tot": 5000}})").routineLock, (RoutineLock{ms(1000), ms(5000)}));
  EXPECT_EQ(read(R"({"routines": [{"begin": 60, "einde": 120, "dagen": [1], "aan": true}, {"begin": "x"}]})").routines,
            std::vector<Routine>{Routine(60, {1}, 120, true)});
}

TEST_F(Mirror, DerivedQuestions) {
  // Left without its closing brace so that the checks below can append more keys before closing
  // the map.
  const char* on = R"({"nfc": true, "zonderTikpunt": true, "slotKanZonder": true)";
  EXPECT_TRUE(read((std::string(on) + "}").c_str()).appTapOn());
  // Tapping out needs the touchpoint here but there is none, so appTapOn is false. A routine lock,
  // checked further down, switches it off too.
  EXPECT_FALSE(read((std::string(on) + R"(, "uittikkenMetTikpunt": true, "apparaat": false})").c_str()).appTapOn());
  EXPECT_TRUE(read((std::string(on) + R"(, "uittikkenMetTikpunt": true})").c_str()).appTapOn())
      << "\"apparaat\" missing counts as a touchpoint";
  EXPECT_FALSE(read((std::string(on) + R"(, "routineSlot": {"sinds": 1}})").c_str()).appTapOn());
  EXPECT_FALSE(read(R"({"zonderTikpunt": true, "slotKanZonder": true})").appTapOn()) << "without the lock core";
  EXPECT_FALSE(read(R"({"uittikkenMetTikpunt": true})").outNeedsPoint) << "needs \"zonderTikpunt\" too";

  EXPECT_TRUE(read(R"({"slotKan": true})").locksFromApp());
  EXPECT_FALSE(read(R"({"slotKanZonder": true})").locksFromApp());
  // "vrij" with 30 minutes is read as an "af" end, and a plan with an end is what lets
  // "slotKanZonder" suffice.
  EXPECT_TRUE(read(R"({"slotKanZonder": true, "plan": {"einde": {"soort": "vrij", "minuten": 30}}})").locksFromApp());
}

TEST_F(Mirror, TheRunningSessionAsAFocusSession) {
  // Without "sessieId" the id is built from the start: 1718000000123.4 rounds to 1718000000123 and
  // gives "tik-1718000000123". A "blok" of 0 also forces the pause to 0 despite the 10 in the map,
  // and the break [5, 1] is dropped because it ends before it starts.
  const ZuveziState s = read(R"({"actief": true, "start": 1718000000123.4, "blok": 0, "pauze": 10,
      "vakId": "v1", "vak": "Wiskunde", "taakId": "t1", "taak": "Som", "deelStart": 1718000060000,
      "slotSinds": 1718000001000, "laatsteTik": 1718000002000, "laatsteTikSoort": "slot", "startVamsu": 1718000000000,
      "zacht": true, "streng": true, "stopverzoek": 1718000003000, "vrijOp": 1718000004000, "stopOp": 1718000005000,
      "vast": false, "pauzes": [[1718000010000, 1718000020000], [5, 1]], "tafel": true})");
  const auto session = s.session();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->id, "tik-1718000000123");
  EXPECT_EQ(session->start, ms(1718000000123));
  EXPECT_EQ(session->block, 0);
  EXPECT_EQ(session->pause, 0);
  EXPECT_EQ(session->device, "iphone") << "no platform read yet";
  EXPECT_TRUE(session->mine);
  EXPECT_EQ(session->source, "tik");
  EXPECT_EQ(session->courseId, QString("v1"));
  EXPECT_EQ(session->courseName, QString("Wiskunde"));
  EXPECT_EQ(session->taskId, QString("t1"));
  EXPECT_EQ(session->taskName, QString("Som"));
  EXPECT_EQ(session->partStart, ms(1718000060000));
  EXPECT_TRUE(session->slot) << "\"slot\" missing while active";
  EXPECT_EQ(session->lockedSince, ms(1718000001000));
  EXPECT_EQ(session->lastTap, ms(1718000002000));
  EXPECT_EQ(session->lastTapKind, QString("slot"));
  EXPECT_EQ(session->appStart, ms(1718000000000));
  EXPECT_TRUE(session->soft);
  EXPECT_TRUE(session->strict);
  EXPECT_EQ(session->stopAskedAt, ms(1718000003000));
  EXPECT_EQ(session->freeAt, ms(1718000004000));
  EXPECT_EQ(session->stopAt, ms(1718000005000));
  EXPECT_FALSE(session->fixed);
  EXPECT_EQ(session->breaks, (std::vector<FocusBreak>{{ms(1718000010000), ms(1718000020000)}}));
  EXPECT_TRUE(session->table);
  EXPECT_FALSE(s.session(false)->mine);

  const auto named = read(R"({"actief": true, "start": 1000, "blok": 25, "pauze": 5, "sessieId": "s1", "bron": "app"})")
                         .session();
  ASSERT_TRUE(named);
  EXPECT_EQ(named->id, "s1");
  EXPECT_EQ(named->block, 25);
  EXPECT_EQ(named->pause, 5);
  EXPECT_EQ(named->source, "app");
  EXPECT_EQ(read(R"({"actief": false, "start": 1000})").session(), std::nullopt);
  EXPECT_EQ(read(R"({"actief": true})").session(), std::nullopt);
}

TEST_F(Mirror, ThePlatformFollowsTheLastMapReadFirstOfAll) {
  EXPECT_FALSE(ZuveziState::onMac());
  EXPECT_FALSE(ZuveziState::onPad());
  const ZuveziState s = read(R"({"actief": true, "start": 1000})");
  EXPECT_EQ(s.session()->device, "iphone");
  // Read for its side effect alone: s was made earlier, yet its device changes from iphone to
  // ipad, because session() looks up the shared platform when it is called.
  read(R"({"camera": true})");
  EXPECT_TRUE(ZuveziState::onPad());
  EXPECT_EQ(s.session()->device, "ipad");
  read(R"({"mac": true, "camera": true, "nfc": true})");
  EXPECT_TRUE(ZuveziState::onMac());
  EXPECT_FALSE(ZuveziState::onPad());
  EXPECT_EQ(s.session()->device, "mac") << "the device is \"mac\" once a map with \"mac\" true was read";

  // The map fails on "toestemming", but by then the platform has been updated, so that step must
  // stay ahead of the checks that can throw.
  EXPECT_THROW(read(R"({"mac": false, "camera": true, "toestemming": 1})"), ZuveziTypeError);
  EXPECT_FALSE(ZuveziState::onMac()) << "set before the map failed";
  EXPECT_TRUE(ZuveziState::onPad());
  // A text "true" is not a boolean true, and the missing camera clears the earlier pad result too.
  read(R"({"mac": "true"})");
  EXPECT_FALSE(ZuveziState::onMac());
  EXPECT_FALSE(ZuveziState::onPad());
}

}  // namespace
}  // namespace vamsu::app
