/*
 * Drives trustedNow with a wall clock and a boot clock that move independently, and checks the
 * returned time, the stored anchor and the stored skew after a call. An anchor pairs a wall time
 * with a boot clock reading, so the anchor's wall time plus the boot seconds since then gives a
 * measured time to hold against the wall clock. The table tests loop over one preferences file, so
 * a round stores its own state first and the trustedNow loops remove what would leak into the
 * next. The last two tests cover the anchor's stored form and the comparison with the skew and
 * zone kept at planning.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/TrustedClock.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;

// Whole and half seconds at this size are exact in a double, so the tests can compare sums with
// EXPECT_EQ and need no tolerance.
constexpr double kAnchorWall = 1'700'000'000.0;
// Must match the fixture's initial boot clock: the first test expects this value in a fresh anchor
// without setting it.
constexpr double kAnchorMono = 1000.0;

class TrustedNowTest : public CoreFixture {
 protected:
  // A failed ASSERT_TRUE returns from this helper, not from the test that called it.
  void storeAnchor(double wallSeconds, double mono, std::optional<std::string> bootId) {
    ASSERT_TRUE(core.defaults.set(
        keys::clockAnchor,
        TrustedClock::Anchor{dateFromSeconds(wallSeconds), mono, std::move(bootId)}.stored()));
  }
  std::optional<TrustedClock::Anchor> storedAnchor() const {
    return TrustedClock::Anchor::fromStored(core.defaults.value(keys::clockAnchor.name));
  }
};

TEST_F(TrustedNowTest, FirstCallTakesTheWallClockAndStoresTheAnchor) {
  // These states yield no anchor, each for another reason: absent, wrong kind, a required number
  // missing, a number stored as text.
  const std::vector<std::pair<const char*, std::optional<PrefValue>>> before = {
      {"nothing stored", std::nullopt},
      {"not a dictionary", PrefValue("anker")},
      {"no mono", PrefValue(PrefMap{{"wand", PrefValue(kAnchorWall)}})},
      {"wand a text", PrefValue(PrefMap{{"wand", PrefValue("x")}, {"mono", PrefValue(5.0)}})},
  };
  for (const auto& [what, stored] : before) {
    SCOPED_TRACE(what);
    // Even during a lock the wall clock is taken here, since without a readable anchor there is
    // nothing to measure from.
    core.defaults.set(keys::active, true);
    // Goes past the typed key, which takes a dictionary and could not store the text of the second
    // row.
    if (stored) PreferenceStore(core.defaults.file()).set(std::string(keys::clockAnchor.name), *stored);
    setWallSeconds(kAnchorWall + 7200);  // far from any stored wall: only a fresh anchor explains it

    EXPECT_EQ(secondsSince1970(core.trustedNow()), kAnchorWall + 7200);
    EXPECT_EQ(core.defaults.map(keys::clockAnchor),
              (PrefMap{{"mono", PrefValue(kAnchorMono)},
                       {"opstart", PrefValue("boot-1")},
                       {"wand", PrefValue(kAnchorWall + 7200)}}));
    EXPECT_FALSE(core.defaults.exists(keys::clockSkew.name));
    core.defaults.remove(keys::clockAnchor.name);
  }
}

// During a lock, with an anchor at (kAnchorWall, mono 1000, "boot-1"): the
// boot clock moves on by `elapsed` and the wall clock by `elapsed + moved`.
TEST_F(TrustedNowTest, DuringALockAMovedWallClockIsNotTrusted) {
  struct Case {
    const char* what;
    double elapsed;
    double moved;
    std::optional<std::string> bootNow;
    bool wallTaken;
    bool anchorRenewed;
  };
  // The rows pin three limits. A skew of 90 s is still trusted and 90.5 s is not; a trusted clock
  // renews the anchor at 60 s of age and at most 5 s off. At 40 s off it is trusted but the anchor
  // stays, as renewing would fold those 40 s into later measurements. A different boot id or a
  // boot clock below the anchor's makes measuring impossible, so the wall clock wins; an unknown
  // boot id leaves the anchor in force.
  const Case cases[] = {
      {"in step", 30, 0, "boot-1", true, false},
      {"3 s off, anchor 30 s old", 30, 3, "boot-1", true, false},
      {"3 s off, anchor 61 s old", 61, 3, "boot-1", true, true},
      {"exactly 5 s behind, exactly 60 s old", 60, -5, "boot-1", true, true},
      {"40 s off", 10, 40, "boot-1", true, false},
      {"40 s off, anchor old", 600, 40, "boot-1", true, false},
      {"exactly 90 s ahead", 10, 90, "boot-1", true, false},
      {"exactly 90 s behind", 10, -90, "boot-1", true, false},
      {"90.5 s ahead", 10, 90.5, "boot-1", false, false},
      {"one hour ahead", 20, 3600, "boot-1", false, false},
      {"one day behind", 20, -86400, "boot-1", false, false},
      {"restarted, one hour ahead", 20, 3600, "boot-2", true, true},
      {"boot id unknown now, one hour ahead", 20, 3600, std::nullopt, false, false},
      {"boot clock went back", -500, 3600, "boot-1", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core.defaults.set(keys::active, true);
    storeAnchor(kAnchorWall, kAnchorMono, "boot-1");
    boot.setBootId(c.bootNow);
    boot.setSeconds(kAnchorMono + c.elapsed);
    const double wallNow = kAnchorWall + c.elapsed + c.moved;
    setWallSeconds(wallNow);

    const double answer = secondsSince1970(core.trustedNow());

    // For 90.5 s ahead after 10 s, the wall reads anchor + 100.5, the answer is anchor + 10 and
    // the skew is 90.5, positive when the wall is ahead.
    const double measured = kAnchorWall + c.elapsed;
    EXPECT_EQ(answer, c.wallTaken ? wallNow : measured);
    const TrustedClock::Anchor kept{dateFromSeconds(kAnchorWall), kAnchorMono, "boot-1"};
    // Takes the boot id of now, so after a restart the new anchor belongs to "boot-2".
    const TrustedClock::Anchor renewed{dateFromSeconds(wallNow), kAnchorMono + c.elapsed, c.bootNow};
    EXPECT_EQ(storedAnchor(), c.anchorRenewed ? renewed : kept);
    if (c.wallTaken) {
      EXPECT_FALSE(core.defaults.exists(keys::clockSkew.name));
    } else {
      EXPECT_EQ(core.defaults.get(keys::clockSkew), c.moved);
    }
    core.defaults.remove(keys::clockSkew.name);
  }
}

TEST_F(TrustedNowTest, SkewIsKeptWhileTheClockIsWrongAndRemovedWhenItIsSetRight) {
  core.defaults.set(keys::active, true);
  setWallSeconds(kAnchorWall);
  // No anchor exists yet, so this call stores one at kAnchorWall; its answer is not needed.
  core.trustedNow();

  boot.advance(10);
  setWallSeconds(kAnchorWall + 10 + 3600);
  EXPECT_EQ(secondsSince1970(core.trustedNow()), kAnchorWall + 10);
  EXPECT_EQ(core.defaults.get(keys::clockSkew), 3600.0);

  // Measured from the same anchor, not from the previous answer: 20 s have passed since it, and
  // the skew stays 3600 instead of adding up.
  boot.advance(10);
  setWallSeconds(kAnchorWall + 20 + 3600);
  EXPECT_EQ(secondsSince1970(core.trustedNow()), kAnchorWall + 20);
  EXPECT_EQ(core.defaults.get(keys::clockSkew), 3600.0);

  boot.advance(10);
  setWallSeconds(kAnchorWall + 30);
  EXPECT_EQ(secondsSince1970(core.trustedNow()), kAnchorWall + 30);
  EXPECT_FALSE(core.defaults.exists(keys::clockSkew.name));
  EXPECT_EQ(storedAnchor()->wall, dateFromSeconds(kAnchorWall)) << "30 s is too soon to renew";
}

// Without a session the wall clock is only distrusted while a weekly routine
// locks at the measured moment.
TEST_F(TrustedNowTest, WithoutASessionOnlyARoutineLockDistrustsTheWallClock) {
  using Answer = std::function<std::optional<RoutineLock>(Date)>;
  const Answer always = [](Date at) { return RoutineLock{at, std::nullopt}; };
  const Answer never = [](Date) { return std::nullopt; };
  struct Case {
    const char* what;
    bool routinesStored;
    Answer routine;
    bool wallTaken;
  };
  // The second row shows that a routine's answer has no effect while no routines are stored; in
  // the last two a list with one empty entry counts as stored.
  const Case cases[] = {
      {"no routines, no answer", false, nullptr, true},
      {"no routines though one would lock", false, always, true},
      {"routines, none locks", true, never, true},
      {"routines, one locks", true, always, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeAnchor(kAnchorWall, kAnchorMono, "boot-1");
    core.defaults.set(keys::routines,
                      c.routinesStored ? PrefList{PrefValue(PrefMap{})} : std::optional<PrefList>{});
    planning.routine = c.routine;
    // Cleared so that the check below sees the questions of this round alone.
    planning.routineAsked.clear();
    boot.setSeconds(kAnchorMono + 20);
    const double dayAhead = kAnchorWall + 20 + 86400;
    setWallSeconds(dayAhead);

    const double answer = secondsSince1970(core.trustedNow());

    EXPECT_EQ(answer, c.wallTaken ? dayAhead : kAnchorWall + 20);
    // Outside a lock the anchor is renewed although it is just 20 s old and a day off, both of
    // which would hold it back during one.
    if (c.wallTaken) {
      EXPECT_EQ(storedAnchor()->wall, dateFromSeconds(dayAhead)) << "the anchor follows the clock";
      EXPECT_FALSE(core.defaults.exists(keys::clockSkew.name));
    } else {
      // Asking at the wall time instead would let a clock set a day ahead step out of the
      // routine's hours.
      EXPECT_EQ(planning.routineAsked, std::vector{dateFromSeconds(kAnchorWall + 20)})
          << "asked at the measured time";
      EXPECT_EQ(storedAnchor()->wall, dateFromSeconds(kAnchorWall));
      EXPECT_EQ(core.defaults.get(keys::clockSkew), 86400.0);
    }
    core.defaults.remove(keys::clockSkew.name);
  }
}

TEST(TrustedClockTest, AnchorWithoutBootIdKeepsNoBootIdInItsStoredForm) {
  const TrustedClock::Anchor anchor{dateFromSeconds(kAnchorWall), kAnchorMono, std::nullopt};
  EXPECT_EQ(anchor.stored(),
            (PrefMap{{"mono", PrefValue(kAnchorMono)}, {"wand", PrefValue(kAnchorWall)}}));
  EXPECT_EQ(TrustedClock::Anchor::fromStored(PrefValue(anchor.stored())), anchor);
  // A bad opstart costs the boot id but not the anchor, whereas a bad wand or a missing mono costs
  // the whole anchor.
  const PrefMap wholeNumbers{{"wand", PrefValue(std::int64_t{1700000000})},
                             {"mono", PrefValue(std::int64_t{1000})},
                             {"opstart", PrefValue(std::int64_t{4})}};
  EXPECT_EQ(TrustedClock::Anchor::fromStored(PrefValue(wholeNumbers)), anchor)
      << "whole numbers are numbers; an opstart that is no text is no boot id";
}

// Amsterdam: +3600 in winter, +7200 in summer.
TEST_F(CoreFixture, ClockMovedWhenTheSkewOrTheTimeZoneChangedSincePlanning) {
  const double winter = 1'700'000'000;  // November
  const double summer = 1'720'000'000;  // July
  struct Case {
    const char* what;
    std::optional<double> skew, planned;
    std::optional<PrefValue> zone;
    double at;
    bool moved;
  };
  // An absent skew acts as 0 on either side, so a planned -3600 against none differs by 3600. The
  // limit is again 90 s: 100 against 10 is no move, 100.5 against 10 is one. A stored zone offset
  // is compared with the offset at the case's moment, so 3600 fits in November but not in July.
  // The last row holds a floating number, which reads as no zone and therefore reports no move
  // even in July.
  const Case cases[] = {
      {"nothing stored", {}, {}, {}, winter, false},
      {"skew appeared", 3600, {}, {}, winter, true},
      {"skew went away", {}, -3600, {}, winter, true},
      {"skew as planned", 3600, 3600, {}, winter, false},
      {"skew moved exactly 90 s", 100, 10, {}, winter, false},
      {"skew moved 90.5 s", 100.5, 10, {}, winter, true},
      {"same zone", {}, {}, PrefValue(3600), winter, false},
      {"daylight saving began", {}, {}, PrefValue(3600), summer, true},
      {"another zone", {}, {}, PrefValue(-18000), winter, true},
      {"zone not an integer", {}, {}, PrefValue(3600.0), summer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core.defaults.set(keys::clockSkew, c.skew);
    core.defaults.set(keys::clockPlanned, c.planned);
    PreferenceStore(core.defaults.file()).set(std::string(keys::clockZone.name), c.zone);
    setWallSeconds(c.at);
    // Called without trustedNow before it, which could replace the skew this case stored.
    EXPECT_EQ(core.trusted.clockMoved(), c.moved);
  }
}

}  // namespace
}  // namespace vamsu::lock
