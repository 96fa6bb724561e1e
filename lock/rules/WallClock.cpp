/*
 * Converts between instants and local readings using only the zone's UTC offsets. Going back from
 * a reading is the hard part: offsets a day to either side give two candidate instants, which
 * moment and repeated check by converting them forward again.
 */
#include "lock/rules/WallClock.h"

#include <QDateTime>

#include <algorithm>

#include "lock/rules/Calendar.h"
#include "platform/time/FloorDiv.h"

namespace vamsu::lock {

namespace {
constexpr std::int64_t kDay = 86400;
}

WallClock::WallClock(QTimeZone zone) : zone_(std::move(zone)) {}

WallClock WallClock::of(const Calendar& calendar) { return WallClock(calendar.zone()); }

std::int64_t WallClock::offset(std::int64_t instant) const {
  return zone_.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC));
}

std::int64_t WallClock::day(std::int64_t instant) const { return floorDiv(instant + offset(instant), kDay); }

// If clocks jump from +1 to +2 hours at 01:00 UTC, 02:30 gives candidates 00:30 and 01:30 UTC.
// Neither reads 02:30, so the bisection between them returns 01:00 UTC.
std::int64_t WallClock::moment(std::int64_t localSeconds) const {
  const std::int64_t c1 = localSeconds - offset(localSeconds - kDay);
  const std::int64_t c2 = localSeconds - offset(localSeconds + kDay);
  std::int64_t lo = std::min(c1, c2);
  std::int64_t hi = std::max(c1, c2);
  // Trying lo first picks the earlier pass of a repeated reading.
  if (lo + offset(lo) == localSeconds) return lo;
  if (hi + offset(hi) == localSeconds) return hi;
  // A skipped reading: the first second of the new offset is the jump.
  const std::int64_t before = offset(lo);
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (offset(mid) != before) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return hi;
}

bool WallClock::repeated(std::int64_t localSeconds) const {
  const std::int64_t c1 = localSeconds - offset(localSeconds - kDay);
  const std::int64_t c2 = localSeconds - offset(localSeconds + kDay);
  return c1 != c2 && c1 + offset(c1) == localSeconds && c2 + offset(c2) == localSeconds;
}

std::int64_t WallClock::weekday(std::int64_t day) {
  std::int64_t r = (day + 3) % 7;
  if (r < 0) r += 7;
  return r + 1;
}

}  // namespace vamsu::lock
