/*
 * Does saturating arithmetic on microsecond counts and converts between moments and local wall
 * time with the C library's zone rules. One saturating sum carries plus, later and earlier, and
 * localTm carries each reading of the local zone. The way back, localMoment, has to try several
 * offsets, because the offset depends on the very moment it is looking for.
 */
#include "app/data/focusmodel/Moment.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "platform/time/FloorDiv.h"

namespace vamsu::app {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kJulianDayOf1970 = 2440588;

std::int64_t saturatedSum(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // A sum overflows only when both terms have the same sign, so the sign of b alone tells which
  // end was passed.
  return b > 0 ? kMax : kMin;
}

bool localTm(std::int64_t seconds, std::tm& out) {
  // localtime_r need not read the zone setting itself, so tzset runs first, once per process.
  static const bool zoneRead = (tzset(), true);
  (void)zoneRead;
  const std::time_t t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &out) != nullptr;
}

long offsetAt(std::int64_t seconds) {
  std::tm tm{};
  return localTm(seconds, tm) ? tm.tm_gmtoff : 0;
}

}  // namespace

Duration plus(Duration a, Duration b) { return Duration(saturatedSum(a.count(), b.count())); }

Duration times(Duration d, std::int64_t n) {
  std::int64_t r = 0;
  if (!__builtin_mul_overflow(d.count(), n, &r)) return Duration(r);
  return Duration((d.count() < 0) != (n < 0) ? kMin : kMax);
}

Moment later(Moment m, Duration d) { return momentOfMicros(saturatedSum(microsOf(m), d.count())); }

Moment earlier(Moment m, Duration d) {
  // Negating the lowest 64-bit value would overflow, so that step is made in two parts, kMax and
  // then 1 more.
  if (d.count() == kMin) return later(later(m, Duration(kMax)), Duration(1));
  return later(m, Duration(-d.count()));
}

Duration between(Moment from, Moment to) {
  std::int64_t r = 0;
  if (!__builtin_sub_overflow(microsOf(to), microsOf(from), &r)) return Duration(r);
  return Duration(microsOf(to) > microsOf(from) ? kMax : kMin);
}

QDate localDateOf(Moment m) {
  std::tm tm{};
  // Flooring keeps a moment just before 1970 in the second it belongs to: -1 µs is second -1, not
  // 0.
  if (!localTm(floorDiv(microsOf(m), 1'000'000), tm)) return {};
  return QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

LocalClock localClockOf(Moment m) {
  std::tm tm{};
  if (!localTm(floorDiv(microsOf(m), 1'000'000), tm)) return {};
  return {tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Moment localMoment(QDate date, int hour, int minute, int second) {
  // Local wall time as if it were UTC; the real moment is that minus the
  // zone's offset in force at the moment itself. Offsets within a day of it
  // are the only candidates.
  if (!date.isValid()) return momentOfMicros(kMax);
  const std::int64_t wall = (date.toJulianDay() - kJulianDayOf1970) * 86400 +
                            std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second;
  const long offsets[] = {offsetAt(wall - 86400), offsetAt(wall), offsetAt(wall + 86400)};
  std::int64_t best = kMax;
  std::int64_t skipped = kMin;
  for (const long offset : offsets) {
    const std::int64_t candidate = wall - offset;
    // An offset is right only if it is in force at the moment it leads to. For a repeated 02:30,
    // with offsets of 2 hours and 1 hour, both 00:30 and 01:30 UTC pass, and the minimum keeps the
    // first.
    if (offsetAt(candidate) == offset) {
      best = std::min(best, candidate);
    } else {
      skipped = std::max(skipped, candidate);
    }
  }
  const std::int64_t seconds = best != kMax ? best : skipped;
  return Moment(times(kSecond, seconds));
}

Moment nextLocalMidnight(Moment m) { return localMoment(localDateOf(m).addDays(1)); }

}  // namespace vamsu::app
