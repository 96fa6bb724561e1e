/*
 * Answers what a session is doing at a given moment, from its start, breaks and block rhythm.
 * Breaks up to that moment push the start forward into a clock start, and the seconds since then,
 * divided by the cycle of block plus pause, give the phase, the counted focus and the next switch.
 * Nothing is stored between calls.
 */
#include "app/data/focusmodel/FocusSession.h"

#include <algorithm>
#include <cmath>

#include "app/data/focusmodel/FocusRules.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {

// The rhythm arithmetic reads block and pause through these clamped getters, not the raw fields.
std::int64_t FocusSession::blockMinutes() const { return std::clamp<std::int64_t>(block, 0, kFocusMinutesLimit); }

std::int64_t FocusSession::pauseMinutes() const {
  return blockMinutes() == 0 ? 0 : std::clamp<std::int64_t>(pause, 0, kFocusMinutesLimit);
}

Duration FocusSession::cycle() const { return std::chrono::minutes(blockMinutes() + pauseMinutes()); }

// Each break is clipped to the span from start to t, so one still running counts up to t. The
// breaks must not overlap, as their lengths are simply added.
Duration FocusSession::breaksUpTo(Moment t) const {
  Duration sum(0);
  for (const FocusBreak& b : breaks) {
    const Moment from = std::max(b.start, start);
    const Moment to = std::min(b.end, t);
    if (from < to) sum = plus(sum, between(from, to));
  }
  return sum;
}

// During a break this moves along with t, so elapsed time stands still.
Moment FocusSession::clockStart(Moment t) const { return later(start, breaksUpTo(t)); }

std::int64_t FocusSession::elapsedSeconds(Moment t) const {
  return std::max<std::int64_t>(wholeSeconds(between(clockStart(t), t)), 0);
}

FocusPhase FocusSession::rhythmPhaseAt(Moment t) const {
  if (blockMinutes() == 0) return {true, 0, start, std::nullopt};
  const Moment c = clockStart(t);
  const std::int64_t e = elapsedSeconds(t);
  const std::int64_t cycleSeconds = wholeSeconds(cycle());
  // cycleSeconds is above zero here because a session without blocks has returned already. With 50
  // + 10 and 70 minutes elapsed, n is 1 and 10 minutes remain, so the second block is running.
  const std::int64_t n = e / cycleSeconds;
  const Moment cycleBegin = later(c, times(kSecond, n * cycleSeconds));
  const Moment blockEnd = later(cycleBegin, std::chrono::minutes(blockMinutes()));
  if (e - n * cycleSeconds < blockMinutes() * 60) return {true, n, cycleBegin, blockEnd};
  return {false, n, blockEnd, later(c, times(kSecond, (n + 1) * cycleSeconds))};
}

std::optional<FocusBreak> FocusSession::breakAt(Moment t) const {
  for (const FocusBreak& b : breaks) {
    if (b.start <= t && t < b.end) return b;
  }
  return std::nullopt;
}

FocusPhase FocusSession::phaseAt(Moment t) const {
  const FocusPhase rhythm = rhythmPhaseAt(t);
  // A manual break hides the rhythm but keeps its cycle index.
  if (const auto b = breakAt(t)) return {false, rhythm.index, b->start, b->end};
  return rhythm;
}

Duration FocusSession::focusAt(Moment t) const {
  const std::int64_t e = elapsedSeconds(t);
  if (blockMinutes() == 0) return times(kSecond, e);
  const std::int64_t cycleSeconds = wholeSeconds(cycle());
  const std::int64_t blockSeconds = blockMinutes() * 60;
  const std::int64_t n = e / cycleSeconds;
  // Full cycles add their block only, and the current one at most a block: 70 minutes at 50 + 10
  // count as 50 + 10 = 60.
  return times(kSecond, n * blockSeconds + std::min(e - n * cycleSeconds, blockSeconds));
}

// Gives at most one switch, the first strictly between `from` and `to`. At 50 + 10 with the clock
// at 9:00, from 9:55 the block end at 9:50 is past, so block 2 at 10:00 is next.
std::vector<FocusSwitch> FocusSession::switches(Moment from, Moment to) const {
  if (blockMinutes() == 0 || from >= to) return {};
  // Every break taken shifts the rhythm, so the clock is read beyond all of them.
  const Moment c = clockStart(localMoment(QDate(9999, 1, 1)));
  const Duration length = cycle();
  const Duration sinceClock = between(c, from);
  // The first cycle whose next block starts after `from`; the cycles before
  // it hold no switch after `from`.
  std::int64_t k = sinceClock.count() < 0 ? 0 : sinceClock / length;
  for (int step = 0; step < 2; ++step, ++k) {
    const Moment blockEnd = later(later(c, std::chrono::minutes(blockMinutes())), times(length, k));
    if (blockEnd >= to) return {};
    if (from < blockEnd) return {{blockEnd, std::nullopt}};
    const Moment nextBlock = later(c, times(length, k + 1));
    if (nextBlock >= to) return {};
    if (from < nextBlock) return {{nextBlock, k + 2}};
  }
  return {};
}

QString FocusSession::switchTitle(const FocusSwitch& change, const QString& courseName) const {
  if (!change.block) {
    const QString m = QString::number(pauseMinutes());
    return tr4("Pauze · ", "Break · ", "Pause · ", "Pause · ") + m + tr4(" min", " min", " min", " Min.");
  }
  QString title = tr4("Blok ", "Block ", "Bloc ", "Block ") + QString::number(*change.block);
  if (!courseName.isEmpty()) title += QStringLiteral(" · ") + courseName;
  return title;
}

std::int64_t FocusSession::minutes(Duration d) { return std::llround(double(wholeSeconds(d)) / 60.0); }

std::int64_t FocusSession::minutesBetween(Moment a, Moment b) const {
  // Rounding the running totals, not the difference, makes adjoining parts add up: two parts of 90
  // seconds give 2 and 1, together 3, where rounding each would give 4.
  return minutes(focusAt(b)) - minutes(focusAt(a));
}

Moment FocusSession::splitPoint(Moment t) const {
  if (blockMinutes() > 0) {
    const FocusPhase p = phaseAt(t);
    // Inside a block the split moves back to the block's begin; in a pause or break it stays at t.
    // It never falls before the current part.
    if (p.isFocus) t = p.from;
  }
  return std::max(t, partStart.value_or(start));
}

Moment FocusSession::capStop() const { return focusCapStop(start); }

Duration FocusSession::left(Moment a, Moment b) {
  if (a <= b) return Duration(0);
  const std::int64_t ms = wholeMillis(between(b, a));
  // Rounds up, so 1500 ms left show as 2 seconds and zero appears only at the end.
  return times(kSecond, ms / 1000 + (ms % 1000 != 0 ? 1 : 0));
}

FocusSession FocusSession::copyWith(const FocusChanges& changes) const {
  FocusSession copy = *this;
  if (changes.beat) copy.beat = changes.beat;
  // Id and name are replaced together, even by empty values, so a course or task can be cleared;
  // beat and partStart cannot.
  if (changes.course) {
    copy.courseId = changes.course->id;
    copy.courseName = changes.course->name;
  }
  if (changes.mine) copy.mine = *changes.mine;
  if (changes.partStart) copy.partStart = changes.partStart;
  if (changes.task) {
    copy.taskId = changes.task->id;
    copy.taskName = changes.task->name;
  }
  return copy;
}

}  // namespace vamsu::app
