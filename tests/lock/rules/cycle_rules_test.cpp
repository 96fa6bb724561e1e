/*
 * Pins down the arithmetic of blocks and pauses with tables of inputs and expected results. A set
 * of rules and a start moment determine the phase, focus time, split point and coming switches,
 * without stored progress. Most tables use a rhythm of 25 minutes block and 5 minutes pause, so
 * one cycle is 30 minutes, and compare it with an endless block. The remaining tests cover how
 * stored values become rules, how titles are filled in and how activity names are read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/lock/rules/RulesTesting.h"
#include "lock/rules/L10n.h"
#include "lock/rules/Minutes.h"

namespace vamsu::lock {
namespace {

using namespace testing;

const ZuveziRules rhythm(25, 5, End::none());
// Zero block minutes means one block that never ends.
const ZuveziRules endless(0, 0, End::none());

// Only the two known kinds with at least one minute give a rule. Zero, negative counts and unknown
// kinds fall back to no end.
TEST(EndRule, IsBuiltFromItsStoredKindAndMinutes) {
  const struct {
    const char* kind;
    std::int64_t minutes;
    End expected;
  } cases[] = {
      {"vrij", 30, End::release(30)}, {"af", 45, End::stop(45)}, {"vrij", 0, End::none()},
      {"af", -5, End::none()},        {"af", 1, End::stop(1)},   {"stop", 45, End::none()},
      {"", 45, End::none()},
  };
  for (const auto& c : cases) EXPECT_EQ(End(c.kind, c.minutes), c.expected) << c.kind << " " << c.minutes;
  EXPECT_NE(End::stop(45), End::release(45));
  EXPECT_NE(End::stop(45), End::stop(46));
}

TEST(EndRule, HoldsOutsideMinuteCountsToTheRulesRange) {
  // The largest 64-bit count is held to the limit. Unclamped, adding block and pause or
  // multiplying by 60 would overflow a signed integer.
  EXPECT_EQ(End("af", std::numeric_limits<std::int64_t>::max()), End::stop(minuteLimit));
  const ZuveziRules huge(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                         End::none());
  EXPECT_EQ(huge.blockMinutes(), minuteLimit);
  EXPECT_EQ(huge.pauseMinutes(), minuteLimit);
  // Two outside counts summed and turned into seconds stay meaningful.
  EXPECT_EQ(huge.phase(t0, at(10)), Phase::block(0, (minuteLimit - 10) * 60.0));
  // At the other side a negative pause becomes zero.
  EXPECT_EQ(ZuveziRules(5, -10, End::none()).pauseMinutes(), 0);
}

TEST(PauseFor, IsAFifthOfTheBlockInStepsOfFiveBetweenFiveAndFifteen) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {
      {-5, 0}, {0, 0},   {1, 5},   {10, 5},  {25, 5},  {37, 5},
      {38, 10}, {62, 10}, {63, 15}, {90, 15}, {std::numeric_limits<std::int64_t>::max(), 15},
  };
  for (const auto& [block, pause] : cases) EXPECT_EQ(ZuveziRules::pauseFor(block), pause) << block;
}

TEST(BreakChoices, OfferFiveTenAndFifteenMinutes) {
  EXPECT_EQ(ZuveziRules::breakChoices(), (std::vector<std::int64_t>{5, 10, 15}));
}

// Indexes count from zero and a pause shares the index of the block before it. At minute 31 one
// cycle of 30 has passed, so block 1 has run one minute and 24 remain, 1440 seconds.
TEST(Phase, FollowsTheCycleOfBlocksAndPauses) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const ZuveziRules& rules;
    Date now;
    Phase expected;
  } cases[] = {
      {rhythm, at(0), Phase::block(0, 1500)},
      {rhythm, at(-5), Phase::block(0, 1500)},  // before the start counts as the start
      {rhythm, at(24.99), Phase::block(0, 0.6)},
      {rhythm, at(25), Phase::pause(0, 300)},
      {rhythm, at(27), Phase::pause(0, 180)},
      {rhythm, at(30), Phase::block(1, 1500)},
      {rhythm, at(31), Phase::block(1, 1440)},
      {endless, at(600), Phase::block(0, inf)},
  };
  for (const auto& c : cases) {
    const Phase p = c.rules.phase(t0, c.now);
    EXPECT_EQ(p.kind, c.expected.kind) << secondsBetween(t0, c.now);
    EXPECT_EQ(p.index, c.expected.index) << secondsBetween(t0, c.now);
    // Infinity needs an exact comparison, because the difference of two infinities is not a number
    // and EXPECT_NEAR would fail.
    if (std::isinf(c.expected.secondsLeft)) EXPECT_EQ(p.secondsLeft, c.expected.secondsLeft);
    else EXPECT_NEAR(p.secondsLeft, c.expected.secondsLeft, 1e-6) << secondsBetween(t0, c.now);
  }
}

// The break lasts ten minutes, so minute 37 behaves as minute 27, in the pause, and minute 41 as
// minute 31, in block 1.
TEST(Phase, StandsStillWhileABreakRuns) {
  Session s = tappedSession();
  s.breaks = {{at(5), at(15)}};
  for (const auto& [minutes, expected] :
       {std::pair{37.0, Phase::pause(0, 180)}, std::pair{41.0, Phase::block(1, 1440)}}) {
    const Date now = at(minutes);
    // Break time is taken out by moving the start later, so phase itself knows nothing of breaks.
    EXPECT_EQ(rhythm.phase(s.start + Seconds(rhythm.breakSeconds(s, now)), now), expected) << minutes;
  }
}

// Block 0 ends at 25:00 and counts as over from exactly 24:30; block 1 ends at minute 55 and
// counts from 54.5. An endless block is never over.
TEST(BlockOver, CountsABlockOverFromThirtySecondsBeforeItsEnd) {
  const struct {
    std::int64_t block;
    Date now;
    bool over;
  } cases[] = {
      {0, atSeconds(24 * 60 + 29.9), false}, {0, atSeconds(24 * 60 + 30), true}, {1, at(54), false},
      {1, at(54.5), true},
  };
  for (const auto& c : cases) EXPECT_EQ(rhythm.blockOver(c.block, t0, c.now), c.over) << c.block << " " << secondsBetween(t0, c.now);
  EXPECT_FALSE(endless.blockOver(0, t0, at(10'000)));
}

// At minute 65 two full blocks and five minutes of the third have run, 55 minutes or 3300 seconds.
// At minute 27 the two minutes of pause add nothing, and an end before the start gives zero.
TEST(FocusSeconds, CountsOnlyBlockTime) {
  const struct {
    const ZuveziRules& rules;
    Date end;
    double seconds;
  } cases[] = {
      {rhythm, at(65), 3300}, {rhythm, at(27), 1500}, {rhythm, at(31), 1560},
      {rhythm, at(-3), 0},    {endless, at(65), 3900},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.rules.focusSeconds(t0, c.end), c.seconds) << secondsBetween(t0, c.end);
}

// In a block the split falls back to its start, so minute 31 gives 30. In a pause, and in an
// endless block, it is the current moment, but never earlier than the session start.
TEST(SplitPoint, IsTheStartOfTheRunningBlockOrNow) {
  const struct {
    const ZuveziRules& rules;
    Date now;
    Date split;
  } cases[] = {
      {rhythm, at(31), at(30)}, {rhythm, at(10), at(0)},      {rhythm, at(27), at(27)},
      {endless, at(40), at(40)}, {endless, at(-2), at(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.splitPoint(t0, c.now), c.split) << secondsBetween(t0, c.now);
}

TEST(Switches, ListTheBoundariesAheadInTimeOrder) {
  // Block numbers here count from one, unlike the phase index: the block that starts at minute 30
  // is number 2.
  const Switch p25{at(25), {}}, b30{at(30), 2}, p55{at(55), {}}, b60{at(60), 3}, p85{at(85), {}}, b90{at(90), 4},
      p115{at(115), {}};
  // Both bounds are exclusive. Far from the start the numbers still follow from the time: minute
  // 630 is 21 cycles in, so block 22 begins. With a pause of zero minutes both switches fall on
  // minute 25, the pause listed before the block.
  const struct {
    const char* what;
    const ZuveziRules& rules;
    Date after;
    Date until;
    std::int64_t limit;
    std::vector<Switch> expected;
  } cases[] = {
      {"two hours", rhythm, at(0), at(120), 10, {p25, b30, p55, b60, p85, b90, p115}},
      {"limit", rhythm, at(0), at(120), 3, {p25, b30, p55}},
      {"after is exclusive", rhythm, at(25), at(120), 2, {b30, p55}},
      {"until is exclusive", rhythm, at(0), at(55), 10, {p25, b30}},
      {"far after the start", rhythm, at(600), at(660), 10, {{at(625), {}}, {at(630), 22}, {at(655), {}}}},
      {"no limit", rhythm, at(0), at(120), 0, {}},
      {"endless block", endless, at(0), at(120), 10, {}},
      {"no pause", ZuveziRules(25, 0, End::none()), at(0), at(50), 10, {{at(25), {}}, {at(25), 2}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rules.switches(t0, c.after, c.until, c.limit), c.expected) << c.what;
}

// The course is added to a block title only, and an empty name counts as no course. The five
// minutes come from the rules, not from the switch.
TEST(SwitchTitle, UsesTheDutchTexts) {
  const struct {
    Switch at;
    std::optional<std::string> course;
    std::string title;
  } cases[] = {
      {{at(25), {}}, "Wiskunde", "Pauze · 5 min"},
      {{at(30), 2}, "Wiskunde", "Blok 2 · Wiskunde"},
      {{at(30), 2}, std::nullopt, "Blok 2"},
      {{at(30), 2}, "", "Blok 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(rhythm.title(c.at, c.course), c.title);
}

// Positions count from one, so the pattern can put the second argument first. A placeholder
// without a matching argument, or with a position too large to read, yields nothing, while an
// unknown conversion stays as written.
TEST(FormatText, FillsCountsAndTextsByOrderOrPosition) {
  const struct {
    const char* pattern;
    std::vector<TextArgument> arguments;
    std::string text;
  } cases[] = {
      {"Pauze · %ld min", {5}, "Pauze · 5 min"},
      {"%2$@ – blok %1$ld", {3, std::string("Frans")}, "Frans – blok 3"},
      {"%d%% en %@", {100, std::string("meer")}, "100% en meer"},
      {"Blok %ld", {}, "Blok "},
      {"50 %x", {}, "50 %x"},
      {"%99999999999999999999999$@", {std::string("a")}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(formatText(c.pattern, c.arguments), c.text) << c.pattern;
}

// Two names lead to the same cap interval. After the block prefix the whole remainder must be a
// number in range, so an empty rest, a minus sign, trailing letters and an overflowing count are
// rejected, not partly read.
TEST(IntervalNames, NameTheSessionActivities) {
  const std::pair<const char*, std::optional<Interval>> cases[] = {
      {"vamsu.blok.0", Interval::blockNumber(0)},
      {"vamsu.blok.17", Interval::blockNumber(17)},
      {"vamsu.grens", Interval::cap()},
      {"vamsu.middernacht", Interval::cap()},
      {"vamsu.einde", Interval::end()},
      {"vamsu.pauze", Interval::breakEnd()},
      {"vamsu.blok.", std::nullopt},
      {"vamsu.blok.-1", std::nullopt},
      {"vamsu.blok.3x", std::nullopt},
      {"vamsu.blok.99999999999999999999", std::nullopt},
      {"volg.slot", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(interval(name), expected) << name;
}

}  // namespace
}  // namespace vamsu::lock
