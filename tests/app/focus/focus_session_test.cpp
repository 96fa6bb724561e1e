/*
 * Covers the timing rules of a FocusSession: which phase it is in, how much focus time has passed,
 * when it switches next, what text it shows, where it can be split and when the device is held. A
 * session stores its start, lengths and breaks, and the answers are worked out for the moment
 * passed in, so the tests need no running clock. Most tests share one session from 9:00 with
 * 50-minute blocks and 10-minute pauses. The app language and the lock flag are shared state, so
 * tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/app/focus/LocalTimes.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/LockFlags.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::clockChangeDays;
using testing::local;

// Only the day is fixed; the hour comes from the argument.
Moment nine(int h, int m, int s = 0) { return local(2024, 3, 4, h, m, s); }

// A block of 0 makes a stopwatch, which has no rhythm and no end of its own.
FocusSession session(std::int64_t block, std::int64_t pause, std::vector<FocusBreak> breaks = {}) {
  FocusSession s;
  s.id = QStringLiteral("s1");
  s.start = nine(9, 0);
  s.block = block;
  s.pause = pause;
  s.breaks = std::move(breaks);
  return s;
}

// The end of a phase belongs to the next one, so 9:50 is already pause. A moment before the start
// is treated as the first block.
TEST(FocusSession, PhasesOfTheBlockRhythmAndManualBreaks) {
  const FocusSession plain = session(50, 10);
  // A manual break moves the rest of the rhythm back by its length. After it the block reads as
  // 9:10 to 10:00: it ends ten minutes later and its start moves along, so that it still measures
  // 50 minutes and progress does not jump.
  const FocusSession withBreak = session(50, 10, {{nine(9, 20), nine(9, 30)}});
  struct Case {
    const FocusSession* s;
    Moment t;
    FocusPhase phase;
  } cases[] = {
      {&plain, nine(9, 49, 59), {true, 0, nine(9, 0), nine(9, 50)}},
      {&plain, nine(9, 50), {false, 0, nine(9, 50), nine(10, 0)}},
      {&plain, nine(10, 5), {true, 1, nine(10, 0), nine(10, 50)}},
      {&plain, nine(8, 0), {true, 0, nine(9, 0), nine(9, 50)}},
      {&withBreak, nine(9, 26), {false, 0, nine(9, 20), nine(9, 30)}},
      {&withBreak, nine(9, 30), {true, 0, nine(9, 10), nine(10, 0)}},
      {&withBreak, nine(10, 5), {false, 0, nine(10, 0), nine(10, 10)}},
  };
  for (const auto& c : cases) {
    const FocusPhase p = c.s->phaseAt(c.t);
    EXPECT_EQ(p, c.phase) << FocusSwitch{c.t, {}}.toString().toStdString();
  }
  // A stopwatch phase has no end, so nothing can be left of it. Its progress after 90 minutes is
  // 0.5, as one turn per hour would give.
  const FocusPhase open = session(0, 0).phaseAt(nine(10, 30));
  EXPECT_EQ(open, (FocusPhase{true, 0, nine(9, 0), std::nullopt}));
  EXPECT_DOUBLE_EQ(open.progress(nine(10, 30)), 0.5);
  EXPECT_EQ(open.left(nine(10, 30)), 0us);
  const FocusPhase block = plain.phaseAt(nine(9, 25));
  EXPECT_DOUBLE_EQ(block.progress(nine(9, 25)), 0.5);
  EXPECT_EQ(block.left(nine(9, 25)), 25min);
  // Past the end of the phase the time left stops at zero and does not go negative.
  EXPECT_EQ(block.left(nine(11, 0)), 0us);
}

// At 10:05 the first block gave 50 minutes and the second 5, so 55; during the pause the count
// stands still at 50. With the manual break it stands at 20 from 9:20 until 9:30. Before the start
// it is zero, and the last case shows that parts of a second are dropped.
TEST(FocusSession, CountsOnlyBlockTimeAndNoBreakTime) {
  struct Case {
    FocusSession s;
    Moment t;
    Duration focus;
  } cases[] = {
      {session(50, 10), nine(10, 5), 55min},
      {session(50, 10), nine(9, 55), 50min},
      {session(50, 10, {{nine(9, 20), nine(9, 30)}}), nine(9, 30), 20min},
      {session(50, 10, {{nine(9, 20), nine(9, 30)}}), nine(9, 26), 20min},
      // A break counts only its part inside [start, t].
      {session(0, 0, {{nine(8, 50), nine(9, 5)}}), nine(9, 30), 25min},
      {session(0, 0, {{nine(9, 20), nine(9, 40)}}), nine(9, 30), 20min},
      {session(0, 0), nine(8, 0), 0min},
      {session(0, 0), nine(9, 0, 59) + 999ms, 59s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.s.focusAt(c.t), c.focus) << FocusSwitch{c.t, {}}.toString().toStdString();
  }
  EXPECT_EQ(session(50, 10).minutesBetween(nine(9, 0), nine(10, 5)), 55);
}

// Half a minute rounds up, and the same rule mirrored makes -90 seconds -2 and not -1.
TEST(FocusSession, WholeMinutesRoundHalvesAwayFromZero) {
  struct Case {
    Duration d;
    std::int64_t minutes;
  } cases[] = {{29s, 0}, {30s, 1}, {89s, 1}, {90s, 2}, {90s + 999ms, 2}, {-90s, -2}};
  for (const auto& c : cases) EXPECT_EQ(FocusSession::minutes(c.d), c.minutes) << c.d.count();
}

// A pause from the rhythm shows the clock time at which it ends, while a manual break counts down:
// from 9:26 to 9:30 is 4:00. Block numbers start at 1 in the text, although the phase index starts
// at 0.
TEST(FocusSession, StatusLineInFourLanguages) {
  const FocusSession blocks = session(50, 10);
  const FocusSession breaking = session(50, 10, {{nine(9, 20), nine(9, 30)}});
  const FocusSession stopwatch = session(0, 0);
  // The stop takes over the line once it comes before the end of the current block. At 10:05 the
  // block would run until 10:50, so 10:20 is shown; at 9:30 the block end of 9:50 comes first.
  FocusSession countdown = session(50, 10);
  countdown.stopAt = nine(10, 20);
  struct Case {
    const char* locale;
    const FocusSession* s;
    Moment t;
    const char* line;
  } cases[] = {
      {"nl", &blocks, nine(9, 49, 59), "Blok 1 · tot 9:50"},
      {"nl", &blocks, nine(9, 50), "Pauze · tot 10:00"},
      {"nl", &breaking, nine(9, 26), "Pauze · nog 4:00"},
      {"nl", &stopwatch, nine(10, 30), "Sinds 9:00"},
      {"nl", &countdown, nine(10, 5), "Stopt om 10:20"},
      {"nl", &countdown, nine(9, 30), "Blok 1 · tot 9:50"},
      {"en", &blocks, nine(10, 5), "Block 2 · until 10:50"},
      {"en", &blocks, nine(9, 55), "Break · until 10:00"},
      {"en", &breaking, nine(9, 26), "Break · 4:00 left"},
      {"en", &stopwatch, nine(10, 30), "Since 9:00"},
      {"en", &countdown, nine(10, 5), "Stops at 10:20"},
      {"fr", &blocks, nine(10, 5), "Bloc 2 · jusqu’à 10:50"},
      {"fr", &blocks, nine(9, 55), "Pause · jusqu’à 10:00"},
      {"fr", &breaking, nine(9, 26), "Pause · encore 4:00"},
      {"fr", &stopwatch, nine(10, 30), "Depuis 9:00"},
      {"fr", &countdown, nine(10, 5), "Fin à 10:20"},
      {"de", &blocks, nine(10, 5), "Block 2 · bis 10:50"},
      {"de", &blocks, nine(9, 55), "Pause · bis 10:00"},
      {"de", &breaking, nine(9, 26), "Pause · noch 4:00"},
      {"de", &stopwatch, nine(10, 30), "Seit 9:00"},
      {"de", &countdown, nine(10, 5), "Endet um 10:20"},
  };
  for (const auto& c : cases) {
    useAppLocale(c.locale);
    EXPECT_EQ(c.s->viewAt(c.t).line, QString::fromUtf8(c.line)) << c.locale;
  }
  // The language outlives the test, and the loop leaves it at German; later tests would otherwise
  // depend on the order in which they run.
  useAppLocale("nl");
}

TEST(FocusSession, ViewCountsDownToTheStopAndThroughBreaks) {
  FocusSession countdown = session(50, 10, {{nine(9, 20), nine(9, 30)}});
  countdown.stopAt = nine(10, 20);
  countdown.slot = true;
  const FocusView inBreak = countdown.viewAt(nine(9, 26));
  // From 10:20 back to 9:30 is 50 minutes. The four minutes of break still to come are not
  // included.
  EXPECT_EQ(inBreak.left, 50min) << "what is left when the break ends";
  EXPECT_EQ(inBreak.breakEnd, nine(9, 30));
  EXPECT_EQ(inBreak.focus, 20min);
  EXPECT_TRUE(inBreak.inPause);
  EXPECT_TRUE(inBreak.slot);
  // Progress during a break measures the break itself: 6 of its 10 minutes.
  EXPECT_DOUBLE_EQ(inBreak.progress, 0.6);
  // Here 600 milliseconds remain. Rounding up keeps the countdown from showing zero before the
  // stop is reached.
  const FocusView running = countdown.viewAt(nine(10, 19, 59) + 400ms);
  EXPECT_EQ(running.left, 1s) << "rounded up to whole seconds";
  EXPECT_EQ(running.breakEnd, std::nullopt);
  EXPECT_FALSE(running.inPause);
  EXPECT_EQ(countdown.viewAt(nine(10, 21)).left, 0s);
  // Without a stop there is no countdown, which is different from a countdown that has reached
  // zero.
  EXPECT_EQ(session(50, 10).viewAt(nine(9, 26)).left, std::nullopt);
}

// The result holds at most the first switch, not the later ones in the range. A switch on either
// end is left out: from 9:50 the next one is 10:00, and 11:00 to 11:50 gives none. A switch
// without a number starts a pause; a number names the block that starts. A reversed range is
// empty.
TEST(FocusSession, NextSwitchLiesStrictlyBetweenItsEnds) {
  const FocusSession s = session(50, 10);
  const FocusSession shifted = session(50, 10, {{nine(9, 20), nine(9, 30)}});
  // Without blocks there is nothing to switch between, however long the range.
  const FocusSession stopwatch = session(0, 0);
  struct Case {
    const FocusSession* s;
    Moment from;
    Moment to;
    std::vector<FocusSwitch> result;
  } cases[] = {
      {&s, nine(9, 10), nine(12, 0), {{nine(9, 50), std::nullopt}}},
      {&s, nine(9, 50), nine(12, 0), {{nine(10, 0), 2}}},
      {&s, nine(9, 10), nine(9, 50), {}},
      {&s, nine(11, 0), nine(11, 50), {}},
      {&s, nine(11, 0), nine(11, 51), {{nine(11, 50), std::nullopt}}},
      {&s, nine(8, 0), nine(12, 0), {{nine(9, 50), std::nullopt}}},
      {&s, nine(12, 0), nine(9, 0), {}},
      {&shifted, nine(9, 10), nine(12, 0), {{nine(10, 0), std::nullopt}}},
      // Far into the session the search still lands on the right cycle.
      {&s, nine(9, 0) + 1000 * 60min + 55min, nine(9, 0) + 1002 * 60min, {{nine(9, 0) + 1001 * 60min, 1002}}},
      {&stopwatch, nine(9, 10), nine(12, 0), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.s->switches(c.from, c.to), c.result);
  // Microseconds are printed only when they are not zero, so the text has three or six decimals.
  EXPECT_EQ((FocusSwitch{nine(9, 50), std::nullopt}.toString()), QString("FocusSwitch(2024-03-04 09:50:00.000, null)"));
  EXPECT_EQ((FocusSwitch{nine(10, 0) + 1500us, 2}.toString()), QString("FocusSwitch(2024-03-04 10:00:00.001500, 2)"));
}

// The course name is added to the title of a block and ignored for a pause, even when it is passed
// in.
TEST(FocusSession, SwitchTitlesInFourLanguages) {
  const FocusSession s = session(50, 10);
  const FocusSwitch pause{nine(9, 50), std::nullopt};
  const FocusSwitch block{nine(10, 0), 2};
  struct Case {
    const char* locale;
    const char* pause;
    const char* block;
    const char* named;
  } cases[] = {
      {"nl", "Pauze · 10 min", "Blok 2", "Blok 2 · Wiskunde"},
      {"en", "Break · 10 min", "Block 2", "Block 2 · Wiskunde"},
      {"fr", "Pause · 10 min", "Bloc 2", "Bloc 2 · Wiskunde"},
      {"de", "Pause · 10 Min.", "Block 2", "Block 2 · Wiskunde"},
  };
  for (const auto& c : cases) {
    useAppLocale(c.locale);
    EXPECT_EQ(s.switchTitle(pause, QStringLiteral("Wiskunde")), QString::fromUtf8(c.pause));
    EXPECT_EQ(s.switchTitle(block), QString::fromUtf8(c.block));
    EXPECT_EQ(s.switchTitle(block, QStringLiteral("Wiskunde")), QString::fromUtf8(c.named));
  }
  useAppLocale("nl");
}

// Inside a block the split goes back to the block's start, so at 10:20 it is 10:00. During a pause
// or on a stopwatch it is the moment itself. The result is held at or after the start of the
// current part: 9:20 replaces 9:00 for the parted session, and 8:30 becomes the session start.
TEST(FocusSession, SplitPointFallsBackToTheBlockStartButNotBeforeThePart) {
  FocusSession parted = session(50, 10);
  parted.partStart = nine(9, 20);
  struct Case {
    FocusSession s;
    Moment t;
    Moment split;
  } cases[] = {
      {session(50, 10), nine(9, 30), nine(9, 0)},
      {session(50, 10), nine(9, 55), nine(9, 55)},
      {session(50, 10), nine(10, 20), nine(10, 0)},
      {parted, nine(9, 30), nine(9, 20)},
      {session(0, 0), nine(9, 30), nine(9, 30)},
      {session(0, 0), nine(8, 30), nine(9, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.s.splitPoint(c.t), c.split);
}

// The parts join without gaps, with midnight as the end of one and the start of the next. An empty
// or reversed range gives no parts.
TEST(FocusSession, DayPartsSplitAtLocalMidnights) {
  const Moment a = local(2024, 3, 4, 23, 30);
  const auto parts = focusDayParts(a, local(2024, 3, 5, 1, 15));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], (FocusSpan{a, local(2024, 3, 5)}));
  EXPECT_EQ(parts[1], (FocusSpan{local(2024, 3, 5), local(2024, 3, 5, 1, 15)}));
  EXPECT_TRUE(focusDayParts(a, a).empty());
  EXPECT_TRUE(focusDayParts(a, a - 1s).empty());

  for (const QDate& d : clockChangeDays(2024)) {
    const Moment from = local(d.addDays(-1), 23, 0);
    const Moment to = local(d.addDays(1), 1, 0);
    const auto split = focusDayParts(from, to);
    // The three parts are one hour before midnight, the whole changed day and one hour after it.
    // This check must stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(split.size(), 3u) << d.toString().toStdString();
    EXPECT_EQ(split[0].to, split[1].from);
    EXPECT_EQ(split[2].to, to);
    EXPECT_EQ(localDateOf(split[1].from), d);
    EXPECT_EQ(localDateOf(split[1].to), d.addDays(1));
    EXPECT_NE(split[1].to - split[1].from, 24h) << "the day the clocks change is shorter or longer";
  }
}

// The sessions below differ from the phone in a few fields each, so a changed answer can be traced
// to the field that was set.
TEST(FocusSession, TouchHolds) {
  FocusSession phone = session(0, 0);
  phone.device = QStringLiteral("iphone");
  phone.slot = true;
  phone.appStart = nine(9, 0);
  phone.lastTapKind = QStringLiteral("slot");
  FocusSession strict = phone;
  strict.strict = true;
  FocusSession free = phone;
  // The release works from its own moment on: held at 9:29, free at 9:30.
  free.freeAt = nine(9, 30);
  FocusSession soft = phone;
  soft.soft = true;
  FocusSession mac = phone;
  mac.device = QStringLiteral("mac");
  // It keeps the app start of 9:00, but that grace is long past. What matters here is the tap at
  // 9:10, after which the countdown is not yet held at 9:10:30 and is held at 9:11.
  FocusSession countdown = phone;
  countdown.stopAt = nine(10, 0);
  countdown.lastTap = nine(9, 10);
  FocusSession loose = countdown;
  loose.fixed = false;

  // The grace after the app start still covers 30 seconds and is over after a full minute. During
  // it the device is held but more than a tap is allowed, unless the session is strict. When the
  // countdown is over at 10:00 its own hold ends, while the device stays held.
  struct Case {
    const char* what;
    const FocusSession* s;
    Moment t;
    bool held;
    bool countdownHeld;
    bool tapOnly;
  } cases[] = {
      {"app start grace", &phone, nine(9, 0, 30), true, false, false},
      {"after the grace", &phone, nine(9, 1), true, false, true},
      {"strict", &strict, nine(9, 0, 30), true, false, true},
      {"released", &free, nine(9, 30), false, false, false},
      {"before release", &free, nine(9, 29), true, false, true},
      {"soft", &soft, nine(9, 5), false, false, false},
      {"mac without the lock's flag", &mac, nine(9, 5), false, false, false},
      {"countdown in the last tap's grace", &countdown, nine(9, 10, 30), true, false, true},
      {"countdown held", &countdown, nine(9, 11), true, true, true},
      {"countdown over", &countdown, nine(10, 0), true, false, true},
      {"countdown not fixed", &loose, nine(9, 11), true, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.s->heldAt(c.t), c.held) << c.what;
    EXPECT_EQ(c.s->countdownHeldAt(c.t), c.countdownHeld) << c.what;
    EXPECT_EQ(c.s->tapOnlyAt(c.t), c.tapOnly) << c.what;
  }
  // The same session at the same moment now counts as held, since a Mac relies on this shared
  // flag. It is cleared again so that other tests do not see it.
  setLockStateSaysMac(true);
  EXPECT_TRUE(mac.heldAt(nine(9, 5)));
  setLockStateSaysMac(false);
  // The right kind of device is not enough: this session has neither the slot flag nor a tap.
  FocusSession ipad = session(0, 0);
  ipad.device = QStringLiteral("ipad");
  EXPECT_TRUE(ipad.tikDevice());
  EXPECT_FALSE(ipad.heldAt(nine(9, 5))) << "neither locked nor touched";
}

// The tables sit on the edges of the rules: 62 still gives a pause of 10 and 63 gives 15. The
// extreme integers are there because arithmetic on them before limiting could overflow.
TEST(FocusSession, LengthRulesAndLimits) {
  struct Pause {
    std::int64_t block;
    int pause;
  } pauses[] = {{0, 0}, {-5, 0}, {1, 5}, {15, 5}, {50, 10}, {62, 10}, {63, 15}, {780, 15},
                {std::numeric_limits<std::int64_t>::max(), 15}};
  for (const auto& c : pauses) EXPECT_EQ(focusPauseFor(c.block), c.pause) << c.block;

  // Lengths go to the nearest multiple of five and then stay between 5 and 775, so 47 becomes 45,
  // 48 becomes 50 and 773 becomes 775.
  struct Countdown {
    std::int64_t minutes;
    int clamped;
  } countdowns[] = {{2, 5}, {47, 45}, {48, 50}, {10000, 775}, {772, 770}, {773, 775}, {-3, 5},
                    {std::numeric_limits<std::int64_t>::max(), 775}, {std::numeric_limits<std::int64_t>::min(), 5}};
  for (const auto& c : countdowns) EXPECT_EQ(focusCountdownClamp(c.minutes), c.clamped) << c.minutes;

  EXPECT_EQ(session(50, 10).capStop(), local(2024, 3, 5, 9, 0));
  // The cap is 86400 elapsed seconds after the start.
  EXPECT_EQ(focusCapStop(nine(9, 0)), nine(9, 0) + 86400s);

  // The label takes its pause from the block length, as in 25 + 5. A block of zero or less is
  // named as a stopwatch.
  struct Label {
    const char* locale;
    std::int64_t block;
    const char* label;
  } labels[] = {{"nl", 50, "50 + 10 min"}, {"de", 50, "50 + 10 Min."}, {"en", 0, "Stopwatch"},
                {"nl", -1, "Stopwatch"},   {"fr", 0, "Chronomètre"},  {"de", 0, "Stoppuhr"},
                {"fr", 25, "25 + 5 min"}};
  for (const auto& c : labels) {
    useAppLocale(c.locale);
    EXPECT_EQ(focusLengthLabel(c.block), QString::fromUtf8(c.label));
  }
  useAppLocale("nl");
}

// An id and its name travel as one pair, so a new course id cannot end up beside the old course's
// name.
TEST(FocusSession, CopyReplacesPairsWhole) {
  FocusSession s = session(50, 10);
  s.courseId = QStringLiteral("c1");
  s.courseName = QStringLiteral("Wiskunde");
  s.taskId = QStringLiteral("t1");
  s.taskName = QStringLiteral("Opgave");
  // No name is given for c2, so "Wiskunde" disappears; the task pair is not mentioned and stays.
  const FocusSession moved = s.copyWith({.course = IdName{QStringLiteral("c2"), std::nullopt}, .partStart = nine(9, 30)});
  EXPECT_EQ(moved.courseId, QString("c2"));
  EXPECT_EQ(moved.courseName, std::nullopt);
  EXPECT_EQ(moved.taskName, QString("Opgave"));
  EXPECT_EQ(moved.partStart, nine(9, 30));
  // An empty pair clears both fields, which is not the same as leaving the pair out.
  const FocusSession cleared = s.copyWith({.mine = false, .task = IdName{}});
  EXPECT_FALSE(cleared.mine);
  EXPECT_EQ(cleared.taskId, std::nullopt);
  EXPECT_EQ(cleared.courseId, QString("c1"));
  EXPECT_EQ(s.copyWith({}), s);
}

// The two extremes are about 1.7e19 microseconds apart, more than a signed 64-bit count can hold,
// so plain subtraction would overflow. Three identical breaks add to that when their lengths are
// summed.
TEST(FocusSession, ARecordFromElsewhereWithAbsurdValuesStaysDefined) {
  const Moment far = momentOfMicros(8'640'000'000'000'000'000);
  const Moment past = momentOfMicros(-8'640'000'000'000'000'000);
  FocusSession s = session(std::numeric_limits<std::int64_t>::max(), -7);
  s.start = past;
  s.breaks = {{past, far}, {past, far}, {past, far}};
  const Moment t = nine(10, 0);
  EXPECT_EQ(s.focusAt(t), 0us);
  EXPECT_TRUE(s.phaseAt(t).isFocus == false) << "inside the break";
  // An empty list passes as well; what counts is that a returned switch lies strictly inside the
  // range.
  for (const FocusSwitch& next : s.switches(t, far)) EXPECT_TRUE(t < next.at && next.at < far);
  s.breaks.clear();
  // Without a pause every second counts, up to the longest span there is.
  EXPECT_TRUE(s.phaseAt(far).isFocus);
  // The true span does not fit, so the count stops at the longest duration, cut to whole seconds.
  EXPECT_EQ(s.focusAt(far), times(kSecond, wholeSeconds(Duration::max())));
}

}  // namespace
}  // namespace vamsu::app
