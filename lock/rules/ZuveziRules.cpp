/*
 * Places a session on a repeating cycle of one block and one pause, from its start and a moment
 * handed in. Cycles are counted from zero and laid end to end, so phase, blockOver, focusSeconds
 * and switches all build on blockSeconds and cycleSeconds. A block below 1 minute has no cycles,
 * and these methods settle that case before they use the cycle length.
 */
#include "lock/rules/ZuveziRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lock/rules/L10n.h"
#include "lock/rules/Minutes.h"

namespace vamsu::lock {
namespace {

// A count of whole cycles; moments from outside can lie absurdly far apart,
// so the count saturates, far below where adding to it could overflow.
std::int64_t wholeCycles(double cycles) {
  constexpr double most = 1.0e15;
  // Negated so that NaN also gives 0, since converting NaN to an integer is undefined.
  if (!(cycles > 0)) return 0;
  return static_cast<std::int64_t>(std::min(cycles, most));
}

}  // namespace

ZuveziRules::ZuveziRules(std::int64_t blockMinutes, std::int64_t pauseMinutes, End end)
    : blockMinutes_(clampMinutes(blockMinutes)), pauseMinutes_(clampMinutes(pauseMinutes)), end_(end) {}

double ZuveziRules::blockSeconds() const { return static_cast<double>(blockMinutes_) * 60.0; }

double ZuveziRules::cycleSeconds() const { return static_cast<double>(blockMinutes_ + pauseMinutes_) * 60.0; }

const std::vector<std::int64_t>& ZuveziRules::breakChoices() {
  static const std::vector<std::int64_t> choices{5, 10, 15};
  return choices;
}

std::int64_t ZuveziRules::pauseFor(std::int64_t block) {
  if (block <= 0) return 0;
  // A block of 37 gives 49 / 25 = 1 and so 5 minutes, 38 gives 50 / 25 = 2 and so 10; 90 gives 4,
  // whose 20 is cut to 15.
  const std::int64_t fifths = (clampMinutes(block) + 12) / 25;  // block / 25, rounded to the nearest
  return std::clamp<std::int64_t>(fifths * 5, 5, 15);
}

Phase ZuveziRules::phase(Date start, Date now) const {
  if (blockMinutes_ < 1) return Phase::block(0, std::numeric_limits<double>::infinity());
  const double elapsed = std::max(0.0, secondsBetween(start, now));
  const double cycle = cycleSeconds();
  const std::int64_t index = wholeCycles(elapsed / cycle);
  // With 25 and 5 minutes a cycle is 1800 s: at 3400 s the index is 1 and r is 1600, past the
  // block's 1500, so this is a pause with 200 s left.
  const double r = elapsed - static_cast<double>(index) * cycle;
  if (r < blockSeconds()) return Phase::block(index, blockSeconds() - r);
  return Phase::pause(index, cycle - r);
}

bool ZuveziRules::blockOver(std::int64_t n, Date start, Date now) const {
  if (blockMinutes_ < 1) return false;
  return now >= start + Seconds(static_cast<double>(n) * cycleSeconds() + blockSeconds() - 30.0);
}

double ZuveziRules::focusSeconds(Date start, Date end) const {
  const double s = std::max(0.0, secondsBetween(start, end));
  if (blockMinutes_ < 1) return s;
  const double b = blockSeconds();
  const double n = std::floor(s / cycleSeconds());
  // At 4000 s with 25 and 5 minutes, two whole cycles give 3000 and the third block adds 400. The
  // min stops the count while a pause runs.
  return n * b + std::min(b, s - n * cycleSeconds());
}

Date ZuveziRules::splitPoint(Date start, Date now) const {
  if (blockMinutes_ > 0) {
    const Phase p = phase(start, now);
    // Inside a block the split goes back to that block's start; in a pause it is now itself.
    if (p.isBlock()) return start + Seconds(static_cast<double>(p.index) * cycleSeconds());
  }
  return later(start, now);
}

std::vector<Switch> ZuveziRules::switches(Date start, Date after, Date until, std::int64_t limit) const {
  std::vector<Switch> list;
  if (blockMinutes_ < 1 || limit <= 0) return list;
  const double cycle = cycleSeconds();
  const auto full = [&] { return static_cast<std::int64_t>(list.size()) >= limit; };
  // Cycles that end before `after` add nothing; start at the one before it.
  std::int64_t k = std::max<std::int64_t>(0, wholeCycles(secondsBetween(start, after) / cycle) - 1);
  for (;; ++k) {
    const Date pauseStart = start + Seconds(static_cast<double>(k) * cycle + blockSeconds());
    const Date blockStart = start + Seconds(static_cast<double>(k + 1) * cycle);
    if (pauseStart >= until) break;
    if (pauseStart > after) list.push_back({pauseStart, std::nullopt});
    if (blockStart >= until || full()) break;
    // This block opens cycle k + 1 counted from zero, so its number counted from one is k + 2: the
    // first such switch announces block 2.
    if (blockStart > after) list.push_back({blockStart, k + 2});
    if (full()) break;
  }
  return list;
}

std::string ZuveziRules::title(const Switch& at, const std::optional<std::string>& course) const {
  if (!at.block) return L10n::f("switchPause", "Pauze · %ld min", {pauseMinutes_});
  if (course && !course->empty()) return L10n::f("switchBlockActivity", "Blok %1$ld · %2$@", {*at.block, *course});
  return L10n::f("switchBlock", "Blok %ld", {*at.block});
}

std::vector<ZuveziRules::DayPart> ZuveziRules::dayParts(Date from, Date to, const Calendar& calendar) {
  std::vector<DayPart> parts;
  Date cursor = from;
  while (cursor < to) {
    const auto next = calendar.startOfNextDay(cursor);
    // Without a next midnight that lies ahead the loop would never end.
    if (!next || !(*next > cursor)) break;
    const Date pieceEnd = earlier(to, *next);
    parts.emplace_back(cursor, pieceEnd);
    cursor = pieceEnd;
  }
  return parts;
}

}  // namespace vamsu::lock
