// Taps of touchpoints and the list of touchpoints the device knows, over a
// real preferences file with fake clocks and a recording planning.
#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;
using testing::pointCode;

// Builds a touchpoint as the preferences store it. A missing UID or kind leaves its key out
// instead of storing an empty text, and the UID is lowercase hex, while a tap passes raw bytes.
PrefMap record(const std::string& id, std::optional<std::string> uid = std::nullopt,
               std::optional<std::string> kind = std::nullopt) {
  PrefMap map{{"id", id}};
  if (uid) map.emplace("uid", *uid);
  if (kind) map.emplace("stuk", *kind);
  return map;
}

// Keeps the stored order, which the tests on recency compare. The entries must be maps with a text
// "id"; others would break the lookup.
std::vector<std::string> ids(const PrefList& list) {
  std::vector<std::string> out;
  for (const PrefValue& v : list) out.push_back(*v.get<PrefMap>()->at("id").get<std::string>());
  return out;
}

// Taps carry their own moment, so a test plays a sequence by adding to now while the wall clock
// stays where the constructor set it. A tap may start, lock, undo or stop a session depending on
// what ran before, so tests that need a new start finish the old session first.
class TapTest : public CoreFixture {
 protected:
  const Date now = dateAt("2024-05-10T14:00:00+02:00");
  TapTest() { setWall(now); }

  // Read from the preferences again on each call, so a copy taken earlier can be compared with the
  // list after a tap.
  PrefList recent() const { return core.defaults.list(keys::known); }
};

TEST_F(TapTest, ADeactivatedTouchpointIsRefusedByItsCodeOrByItsUidUnderAnotherCode) {
  storeRaw(keys::deactivated.name, PrefList{PrefMap{{"id", pointCode(1)}, {"naam", "Tikpunt"}, {"op", 1.0}, {"uid", ""}},
                                            PrefMap{{"id", pointCode(2)}, {"uid", "0a0b"}}});
  // Gives the list an entry, so the comparison after the refusals would notice one added, removed
  // or moved.
  core.touchpoints.remember(pointCode(5), std::nullopt, std::nullopt, now);
  const PrefList before = recent();

  EXPECT_EQ(core.tap(now, pointCode(1)), Outcome::refused());
  // Code 9 is not on the deactivated list itself. The bytes 0a 0b match the UID "0a0b" stored
  // under code 2, and that is enough to refuse it.
  EXPECT_EQ(core.tap(now, pointCode(9), QByteArray("\x0a\x0b", 2)), Outcome::refused());
  EXPECT_EQ(recent(), before);
  EXPECT_FALSE(core.defaults.flag(keys::active));
  // An empty UID matches nothing, not even an entry stored without one.
  EXPECT_TRUE(core.tap(now, pointCode(9), QByteArray()).is<Outcome::Started>());
}

TEST_F(TapTest, AnInvalidCodeIsNotRememberedButBecomesTheSessionsTouchpoint) {
  // With an app selected the taps below start locked; the second argument of Outcome::started
  // expects that.
  select(1);
  // The first two have the right length of 12 but contain an "i" and a "0"; the others have 11 and
  // 13 characters.
  for (const std::string& bad : {std::string("kmnpqrst23i4"), std::string("kmnpqrst2304"), std::string("kmnpqrst234"),
                                std::string("kmnpqrst23456")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(core.tap(now, bad), Outcome::started(std::nullopt, true));
    EXPECT_TRUE(recent().empty());
    EXPECT_EQ(core.defaults.get(keys::sessionTouchpoint), bad);
    // Ends the session so that the next code starts a new one instead of acting on this one.
    core.ending.finish(now, false, false);
  }

  // A tap that locks an unlocked session takes its touchpoint as well.
  core.life.begin(now, {.locked = false, .source = "app"});
  // The session began unlocked from the app, so the tap locks it where it stands and does not
  // start another.
  EXPECT_EQ(core.tap(now + minutes(5), std::string("kmnpqrst2300")), Outcome::lockOn());
  EXPECT_EQ(core.defaults.get(keys::sessionTouchpoint), "kmnpqrst2300");
  // A tap without a code leaves the session's touchpoint where it is.
  EXPECT_TRUE(core.tap(now + minutes(10)).is<Outcome::Choose>());
  EXPECT_EQ(core.defaults.get(keys::sessionTouchpoint), "kmnpqrst2300");
}

TEST_F(TapTest, ATableCodeStartsAMealSessionAndIsNeverRemembered) {
  // Swaps the first two characters for the table prefix, which keeps the length of a normal code.
  const std::string table = "zt" + pointCode(3).substr(2);
  EXPECT_TRUE(core.tap(now, table).is<Outcome::Started>());
  EXPECT_TRUE(core.defaults.flag(keys::sessionTable));
  EXPECT_EQ(core.defaults.get(keys::sessionPublicCode), table);
  EXPECT_EQ(core.meal.tableCode(), table);
  EXPECT_TRUE(recent().empty());

  // Tapped again in the running session it decides like any touchpoint.
  EXPECT_EQ(core.tap(now + Seconds(20), table), Outcome::undone());
  EXPECT_TRUE(recent().empty());
}

TEST_F(TapTest, RecentTouchpointsKeepTheTwentyNewestAndMoveARetappedOneToTheFront) {
  // With the twenty taps that follow this makes 21 points, so code 0, the oldest, drops off the
  // list.
  core.touchpoints.remember(pointCode(0), QByteArray("\x04\xa1\xff", 3), std::string("pas"), now);
  // What a tap decides for the session does not matter here: all twenty codes end up in the list,
  // newest first.
  for (int i = 1; i <= 20; ++i) core.tap(now + Seconds(i * 100), pointCode(i));
  std::vector<std::string> expected;
  for (int i = 20; i >= 1; --i) expected.push_back(pointCode(i));
  EXPECT_EQ(ids(recent()), expected);

  // Code 5 comes back to the front with what it had: an older record wins
  // over the paired one.
  core.touchpoints.remember(pointCode(5), QByteArray("\x01", 1), std::string("blok"), now);
  // The kind "onbekend" is not kept, which is why the record for code 6 checked below has no
  // "stuk".
  core.touchpoints.remember(pointCode(6), std::nullopt, std::string("onbekend"), now);
  // The paired record disagrees on both UID and kind, so the result shows which source was used.
  storeRaw(keys::touchpoints.name, PrefList{record(pointCode(5), "ffff", "sleutelhanger")});
  // 5000.0004 seconds are 5000000.4 ms, stored as 5000000. Passing no UID and no kind keeps the
  // "01" and "blok" known from before.
  core.touchpoints.remember(pointCode(5), std::nullopt, std::nullopt, now + Seconds(5000.0004));
  const PrefList list = recent();
  // Codes 5 and 6 were moved, not added a second time, so the list still holds twenty.
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(*list[0].get<PrefMap>(),
            (PrefMap{{"id", pointCode(5)}, {"op", std::round(millisSince1970(now) + 5000000.0)}, {"uid", "01"},
                     {"stuk", "blok"}}));
  EXPECT_EQ(*list[1].get<PrefMap>(), (PrefMap{{"id", pointCode(6)}, {"op", std::round(millisSince1970(now))}}));
  // Codes 5 and 6 now lead, so code 20, until then the newest, comes third.
  EXPECT_EQ(ids(list)[2], pointCode(20));
}

TEST_F(TapTest, AZeroByteUidStoresNoUidAndDropsTheOldOne) {
  core.touchpoints.remember(pointCode(1), QByteArray("\x0a", 1), std::string("pas"), now);
  // An empty UID differs from none: std::nullopt would keep the old "0a", while empty bytes remove
  // it. The kind is passed as std::nullopt here, so "pas" stays.
  core.touchpoints.remember(pointCode(1), QByteArray(), std::nullopt, now);
  EXPECT_EQ(*recent()[0].get<PrefMap>(), (PrefMap{{"id", pointCode(1)}, {"op", std::round(millisSince1970(now))},
                                                  {"stuk", "pas"}}));
}

TEST_F(TapTest, KnownStartsWithThePairedLastTappedPointOnlyWhileNothingIsRecent) {
  // Two usable points, then a map without an id and one with an empty id; known() leaves both out.
  storeRaw(keys::touchpoints.name,
           PrefList{record(pointCode(1)), record(pointCode(2), "0a"), PrefMap{{"naam", "zonder id"}}, record("")});
  storeRaw(keys::lastTapTouchpoint.name, pointCode(2));
  auto knownIds = [&] {
    std::vector<std::string> out;
    for (const PrefMap& r : core.touchpoints.known()) out.push_back(*r.at("id").get<std::string>());
    return out;
  };
  // Code 2 was tapped last, so it goes before code 1 although it is stored after it.
  EXPECT_EQ(knownIds(), (std::vector<std::string>{pointCode(2), pointCode(1)}));
  core.touchpoints.remember(pointCode(3), std::nullopt, std::nullopt, now);
  // Once a point is recent, the last tap no longer reorders the rest: the paired points follow in
  // their stored order, 1 before 2.
  EXPECT_EQ(knownIds(), (std::vector<std::string>{pointCode(3), pointCode(1), pointCode(2)}));
  // A point deactivated by the UID its record carries is left out.
  storeRaw(keys::deactivated.name, PrefList{PrefMap{{"id", "ander"}, {"uid", "0a"}}});
  EXPECT_EQ(knownIds(), (std::vector<std::string>{pointCode(3), pointCode(1)}));
}

TEST_F(TapTest, PairedListIsRebuiltOnlyWhenTheStoredListChanges) {
  storeRaw(keys::touchpoints.name, PrefList{record(pointCode(1))});
  EXPECT_EQ(core.touchpoints.paired().size(), 1u);
  // paired() must have filled the cache by now, or the next lines would not test that a changed
  // list replaces it.
  ASSERT_TRUE(core.touchpoints.pairedCache.has_value());
  storeRaw(keys::touchpoints.name, PrefList{record(pointCode(1)), record(pointCode(2))});
  EXPECT_EQ(core.touchpoints.paired().size(), 2u);
  // One entry that is not a map empties the whole result; the good record beside it is not kept.
  storeRaw(keys::touchpoints.name, PrefList{record(pointCode(1)), PrefValue(3)});
  EXPECT_TRUE(core.touchpoints.paired().empty());
}

TEST_F(TapTest, TheCameraTapWithNothingSelectedStartsUnlocked) {
  // Without a selection there is nothing to lock, so the session starts with the lock off.
  EXPECT_EQ(core.tap(now), Outcome::started(std::nullopt, false));
  EXPECT_FALSE(core.defaults.flag(keys::locked));
  EXPECT_EQ(core.defaults.get(keys::source), "tik");
}

TEST_F(TapTest, ATapStartsWithTheChosenCourseOnly) {
  select(1);
  core.suggest("v1", "Wiskunde", now + minutes(30), "v2", "Biologie");
  EXPECT_EQ(core.tap(now), Outcome::started("Wiskunde", true));
  core.ending.finish(now, false, false);
  // The course ran out a minute before now. The tap then starts without a course and does not fall
  // back on the second one, "Biologie".
  core.suggest("v1", "Wiskunde", now - minutes(1), "v2", "Biologie");
  EXPECT_EQ(core.tap(now + minutes(1)), Outcome::started(std::nullopt, true));
}

TEST_F(TapTest, TouchingOutAfterTheChoiceHoldsForTwoMinutes) {
  select(1);
  // The window includes its first moment and excludes its last: 0 and 119.9 seconds pass, 120.0
  // does not, nor does a moment before the choice.
  for (const double after : {0.0, 119.9, 120.0, -0.1}) {
    SCOPED_TRACE(after);
    core.tap(now);
    const Date offered = now + minutes(10);
    EXPECT_EQ(core.tap(offered), Outcome::choose());
    const std::optional<Outcome> out = core.tapOutAfterChoice(offered + Seconds(after));
    if (after >= 0 && after < 120) {
      ASSERT_TRUE(out.has_value());
      // Minutes are rounded to the nearest: 600 seconds give 10, and 719.9 give 12.
      EXPECT_EQ(*out, Outcome::stopped(std::llround((600 + after) / 60), std::nullopt));
      // Touching out uses the choice up, so the same choice cannot end a later session.
      EXPECT_FALSE(core.defaults.exists(keys::choiceAt.name));
    } else {
      EXPECT_FALSE(out.has_value());
      EXPECT_TRUE(core.defaults.flag(keys::active));
      // The refused cases leave the session running; it is ended here so that the next round's tap
      // starts one.
      core.ending.finish(offered, false, false);
    }
  }
}

TEST_F(TapTest, AChoiceOfAnotherSessionIsNoChoice) {
  select(1);
  core.tap(now);
  core.tap(now + minutes(10));
  ASSERT_TRUE(core.running.choiceAt().has_value());
  // The choice counts while the session id stored with it equals that of the running session.
  core.defaults.set(keys::choiceSession, std::string("ander"));
  EXPECT_FALSE(core.running.choiceAt().has_value());
  EXPECT_FALSE(core.tapOutAfterChoice(now + minutes(10)).has_value());
  core.defaults.remove(keys::choiceSession.name);
  core.defaults.remove(keys::sessionId.name);
  // With both ids gone they count as equal, and the moment, which was left in place, is valid
  // again.
  EXPECT_EQ(core.running.choiceAt(), now + minutes(10));
}

TEST_F(TapTest, ChoosingTheAppTapMode) {
  // Strict touching out needs a touchpoint, also when it is already chosen.
  EXPECT_EQ(core.chooseAppTap(true, true, now), "tikpunt");
  storeRaw(keys::withoutTouchpoint.name, true);
  storeRaw(keys::tapOutWithTouchpoint.name, true);
  EXPECT_EQ(core.chooseAppTap(true, true, now), "tikpunt");

  // An empty result means the mode was accepted; a text gives the reason for refusing. This mode
  // needs no touchpoint, so it is accepted while none is known.
  EXPECT_EQ(core.chooseAppTap(true, false, now), std::nullopt);
  EXPECT_EQ(core.touchpoints.appTapMode(), AppTap::free);
  // One known touchpoint is enough to allow the strict mode refused above.
  core.touchpoints.remember(pointCode(1), std::nullopt, std::nullopt, now);
  EXPECT_EQ(core.chooseAppTap(true, true, now), std::nullopt);
  EXPECT_EQ(core.touchpoints.appTapMode(), AppTap::strictOut);

  // While a lock holds the mode stays; choosing the same mode is no change.
  select(1);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  EXPECT_EQ(core.chooseAppTap(false, false, now + minutes(5)), "opSlot");
  // Asking for the mode already in force is accepted under the lock, since nothing changes.
  EXPECT_EQ(core.chooseAppTap(true, true, now + minutes(5)), std::nullopt);
  EXPECT_EQ(core.touchpoints.appTapMode(), AppTap::strictOut);
}

TEST_F(TapTest, PointNamesFollowTheKind) {
  core.touchpoints.remember(pointCode(1), std::nullopt, std::string("blok"), now);
  core.touchpoints.remember(pointCode(2), std::nullopt, std::string("pas"), now);
  core.touchpoints.remember(pointCode(3), std::nullopt, std::string("sleutelhanger"), now);
  core.touchpoints.remember(pointCode(4), std::nullopt, std::string("sticker"), now);
  EXPECT_EQ(core.touchpoints.pointName(pointCode(1)), "Tikblok");
  EXPECT_EQ(core.touchpoints.pointName(pointCode(2)), "Tikpas");
  EXPECT_EQ(core.touchpoints.pointName(pointCode(3)), "Tiksleutelhanger");
  EXPECT_EQ(core.touchpoints.pointName(pointCode(4)), "Tikpunt");
  // A sticker has no name of its own, so it falls back to the general one, as an unknown code
  // does.
  EXPECT_EQ(core.pointStuk(pointCode(4)), std::nullopt);
  EXPECT_EQ(core.touchpoints.pointName("onbekend"), "Tikpunt");
}

TEST_F(TapTest, UnderARoutineLockWithoutSessionATapReleasesTheRoutine) {
  planning.routine = [this](Date) { return RoutineLock{now - minutes(30), std::nullopt}; };
  // The outcome carries this moment on, so the caller learns when the next routine begins, here
  // ten hours later.
  planning.nextBegin = now + minutes(600);
  EXPECT_EQ(core.tap(now), Outcome::released(std::nullopt, now + minutes(600)));
  EXPECT_FALSE(planning.named("pauseRoutines").empty());
  // The tap is used up by releasing the routine and does not begin a session as well.
  EXPECT_FALSE(core.defaults.flag(keys::active));
}

}  // namespace
}  // namespace vamsu::lock
