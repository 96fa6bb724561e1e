// Reading the running session, its rules and its breaks back from the keys.
#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::minutes;

using SessionStoreTest = CoreFixture;

// Preferences are stored key by key, then read back through core.running as rules, a session or
// breaks. Planned keys give the rules while no session runs; an active flag together with a start
// date makes a session, and its own keys then take over. Values of the wrong kind are put in with
// storeRaw, since the reader has to give a defined answer for whatever the store holds. Breaks
// also make the return trip through saveBreaks, which shows what a read followed by a save keeps.
TEST_F(SessionStoreTest, PlannedRulesFromTheDefaults) {
  // The inputs are optional raw values, so a row can leave a key out with {} or give it a value of
  // another kind, such as 25.0 for a whole number.
  struct Case {
    const char* what;
    std::optional<PrefValue> block, pause, endKind, endMinutes;
    ZuveziRules planned;
  };
  // A planned "vrij" end replaces the block with its own length, held between 15 and 780, while
  // the stop keeps the minutes as stored: 900 gives a block of 780 and a stop at 900. When that
  // changes the block, the pause follows the new length, so 25 becoming 60 gives pause 10. Without
  // a release, a block that is missing, not positive or not a whole number gives 0 and 0, and a
  // stored pause of 7 is ignored.
  const Case cases[] = {
      {"a release becomes a stop in one block", 25, {}, "vrij", 60, {60, 10, End::stop(60)}},
      {"the chosen pause stays when the block is the chosen one", 60, 7, "vrij", 60, {60, 7, End::stop(60)}},
      {"a long release is held to 780", {}, {}, "vrij", 900, {780, 15, End::stop(900)}},
      {"a short release is held to 15", 25, 5, "vrij", 5, {15, 5, End::stop(5)}},
      {"16 stays 16", {}, {}, "vrij", 16, {16, 5, End::stop(16)}},
      {"a stop keeps the blocks", 25, 5, "af", 90, {25, 5, End::stop(90)}},
      {"short blocks are 15", 10, {}, {}, {}, {15, 5, End::none()}},
      {"no pause stored", 50, {}, {}, {}, {50, 10, End::none()}},
      {"pause 0 takes the block's own", 25, 0, {}, {}, {25, 5, End::none()}},
      {"block 0", 0, 7, {}, {}, {0, 0, End::none()}},
      {"negative block", -25, 7, {}, {}, {0, 0, End::none()}},
      {"no block", {}, 7, {}, {}, {0, 0, End::none()}},
      {"a block of another kind", 25.0, 7, {}, {}, {0, 0, End::none()}},
      {"no minutes, no end", 25, 5, "af", {}, {25, 5, End::none()}},
      {"an unknown kind, no end", 25, 5, "morgen", 30, {25, 5, End::none()}},
  };
  // Each pass handles all four keys, so no value from an earlier row can leak into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeRaw(keys::planBlock.name, c.block);
    storeRaw(keys::planPause.name, c.pause);
    storeRaw(keys::planEndKind.name, c.endKind);
    storeRaw(keys::planEndMinutes.name, c.endMinutes);
    EXPECT_EQ(core.running.planRules(), c.planned);
    // rules() falls back to the plan here because this test leaves keys::active unset.
    EXPECT_EQ(core.running.rules(), c.planned) << "no session runs";
  }
}

TEST_F(SessionStoreTest, SessionRulesFromTheSessionKeys) {
  // The plan differs from what the rows with a session block expect, so reading the wrong set of
  // keys would show.
  core.defaults.set(keys::planBlock, 50);
  core.defaults.set(keys::planPause, 10);
  core.defaults.set(keys::active, true);
  core.defaults.set(keys::start, dateFromSeconds(1'700'000'000));
  struct Case {
    const char* what;
    std::optional<PrefValue> block, pause, endKind, endMinutes;
    ZuveziRules rules;
  };
  // Session keys are read differently from planned ones. A pause of 0 becomes 1 instead of the
  // block's own pause, and "vrij" stays a release beside a block of 25. Only a missing block key
  // falls back to the plan; a block stored as the text "25" does not, and gives one endless block.
  const Case cases[] = {
      {"its own", 25, 5, "af", 90, {25, 5, End::stop(90)}},
      {"pause 0 reads 1", 25, 0, {}, {}, {25, 1, End::none()}},
      {"no pause reads 1", 25, {}, {}, {}, {25, 1, End::none()}},
      {"short blocks are 15", 10, 3, {}, {}, {15, 3, End::none()}},
      {"block 0 is one endless block", 0, 5, {}, {}, {0, 0, End::none()}},
      {"a block of another kind is one endless block", "25", 5, {}, {}, {0, 0, End::none()}},
      {"no block key: the planned block and pause", {}, {}, {}, {}, {50, 10, End::none()}},
      {"a stored release stays a release", 25, 5, "vrij", 30, {25, 5, End::release(30)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeRaw(keys::sessionBlock.name, c.block);
    storeRaw(keys::sessionPause.name, c.pause);
    storeRaw(keys::sessionEndKind.name, c.endKind);
    storeRaw(keys::sessionEndMinutes.name, c.endMinutes);
    EXPECT_EQ(core.running.rules(), c.rules);
  }
}

// Sessions stored before the lock could be switched within a session.
TEST_F(SessionStoreTest, ASessionWithoutALockKeyReadsAsLockedSinceItsStartFixedWithoutBreaks) {
  // keys::locked is left unset throughout, and that absence alone selects this reading. The half
  // second checks that the start keeps its fraction.
  const Date start = dateFromSeconds(1'700'000'000.5);
  core.defaults.set(keys::active, true);
  core.defaults.set(keys::start, start);
  core.defaults.set(keys::stopRequest, start + minutes(3));
  core.defaults.set(keys::source, "app");
  // These three values contradict the expected session on purpose: without a lock key they are
  // ignored. The stop request above is still read.
  core.defaults.set(keys::sessionFixed, false);
  core.defaults.set(keys::sessionSoft, true);
  core.defaults.set(keys::sessionBreaks, PrefList{PrefValue(PrefList{PrefValue(1.7e9 + 60), PrefValue(1.7e9 + 120)})});

  // Fields not assigned here keep their defaults, and the comparison covers them too.
  Session expected;
  expected.start = start;
  expected.lockedAt = start;
  expected.lastTap = start;
  expected.lastTapKind = TapKind::start;
  expected.stopAskedAt = start + minutes(3);
  expected.fixed = true;
  EXPECT_EQ(core.running.session(), expected);
}

TEST_F(SessionStoreTest, EveryFieldOfTheSessionFromItsKey) {
  // Every moment below lies a different number of minutes after the start, so two swapped keys
  // would make the comparison fail.
  const Date start = dateFromSeconds(1'700'000'000);
  core.defaults.set(keys::active, true);
  core.defaults.set(keys::start, start);
  core.defaults.set(keys::locked, true);
  core.defaults.set(keys::lockedSince, start + minutes(1));
  core.defaults.set(keys::lastTapAt, start + minutes(2));
  core.defaults.set(keys::lastTapKind, "slot");
  core.defaults.set(keys::stopRequest, start + minutes(3));
  core.defaults.set(keys::source, "tik");
  core.defaults.set(keys::appStart, start + minutes(4));
  core.defaults.set(keys::sessionSoft, true);
  core.defaults.set(keys::sessionStrict, true);
  core.defaults.set(keys::sessionFixed, false);
  core.defaults.set(keys::sessionTable, true);
  // Breaks are stored as plain seconds since 1970, unlike the dates above; 60 and 120 seconds past
  // the start are minutes 1 and 2.
  core.defaults.set(keys::sessionBreaks, PrefList{PrefValue(PrefList{PrefValue(1.7e9 + 60), PrefValue(1.7e9 + 120)})});

  Session expected;
  expected.start = start;
  expected.lockedAt = start + minutes(1);
  expected.lastTap = start + minutes(2);
  expected.lastTapKind = TapKind::lock;
  expected.stopAskedAt = start + minutes(3);
  expected.startedByTap = true;
  expected.appStart = start + minutes(4);
  expected.soft = true;
  expected.strict = true;
  expected.fixed = false;
  expected.breaks = {Break{start + minutes(1), start + minutes(2)}};
  expected.table = true;
  EXPECT_EQ(core.running.session(), expected);

  // Unlocked, values of other kinds or unknown texts.
  core.defaults.set(keys::locked, false);
  // "tik" is a known source but not a known tap kind, so the field stays empty and the session is
  // still read.
  storeRaw(keys::lastTapKind.name, "tik");
  storeRaw(keys::sessionFixed.name, 0);
  storeRaw(keys::source.name, "app");
  const std::optional<Session> unlocked = core.running.session();
  ASSERT_TRUE(unlocked);
  // keys::lockedSince still holds its date here; the false flag outweighs it.
  EXPECT_FALSE(unlocked->lockedAt);
  EXPECT_FALSE(unlocked->lastTapKind);
  EXPECT_TRUE(unlocked->fixed) << "a fixed flag of another kind reads as fixed";
  EXPECT_FALSE(unlocked->startedByTap);

  // Locked without a moment: since the start.
  core.defaults.set(keys::locked, true);
  core.defaults.remove(keys::lockedSince.name);
  EXPECT_EQ(core.running.session()->lockedAt, start);
}

TEST_F(SessionStoreTest, NoSessionWhileNotActiveOrWithoutAStart) {
  core.defaults.set(keys::start, dateFromSeconds(1'700'000'000));
  EXPECT_FALSE(core.running.session());
  core.defaults.set(keys::active, true);
  EXPECT_TRUE(core.running.session());
  // The number is the same moment as the date before it, so only its kind makes the session
  // disappear.
  storeRaw(keys::start.name, 1'700'000'000.0);
  EXPECT_FALSE(core.running.session()) << "a start that is not a date";
}

TEST_F(SessionStoreTest, OnlyBreaksOfTwoNumbersThatLastAreReadAndKept) {
  const auto pair = [](PrefValue a, PrefValue b) { return PrefValue(PrefList{std::move(a), std::move(b)}); };
  storeRaw(keys::sessionBreaks.name,
           PrefList{pair(5.0, 5.0), PrefValue(PrefList{PrefValue(1.0), PrefValue(2.0), PrefValue(3.0)})});
  EXPECT_TRUE(core.running.breaks().empty());
  // Reading filters the list but leaves the store alone. Saving writes back what survived, and
  // removes the key when nothing did.
  core.running.saveBreaks(core.running.breaks());
  EXPECT_FALSE(core.defaults.exists(keys::sessionBreaks.name)) << "the next save drops both";

  // Whole numbers count as numbers. The reversed pair, the pair with a text and the bare 500.0 are
  // dropped one by one, and the good pair after them is still read.
  storeRaw(keys::sessionBreaks.name,
           PrefList{pair(100.0, 160.5), pair(std::int64_t{200}, std::int64_t{260}), pair(300.0, 250.0),
                    pair("400", 460.0), PrefValue(500.0), pair(600.0, 660.0)});
  const std::vector<Break> expected{{dateFromSeconds(100), dateFromSeconds(160.5)},
                                    {dateFromSeconds(200), dateFromSeconds(260)},
                                    {dateFromSeconds(600), dateFromSeconds(660)}};
  EXPECT_EQ(core.running.breaks(), expected);
  core.running.saveBreaks(core.running.breaks());
  // The pair stored as integers comes back as 200.0 and 260.0, because saving writes seconds as
  // floating point.
  EXPECT_EQ(core.defaults.list(keys::sessionBreaks),
            (PrefList{pair(100.0, 160.5), pair(200.0, 260.0), pair(600.0, 660.0)}));

  // saveBreaks filters its own input as well: a break without length, passed in directly, removes
  // the three stored before.
  core.running.saveBreaks({{dateFromSeconds(10), dateFromSeconds(10)}});
  EXPECT_FALSE(core.defaults.exists(keys::sessionBreaks.name));
}

}  // namespace
}  // namespace vamsu::lock
