#include <QDateTime>

#include <algorithm>

#include "app/data/routines/Routine.h"

// When routines begin, on the wall clock: a routine's times are local times
// of its days, so each is turned into an instant through the zone's offsets,
// which change twice a year in most places.
namespace vamsu::app {
namespace {

constexpr std::int64_t kDaySeconds = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct Wall {
  const ZoneOffset& offset;

  std::int64_t wall(std::int64_t t) const { return t + offset(t); }
  std::int64_t dayOf(std::int64_t t) const { return floorDiv(wall(t), kDaySeconds); }
  static int weekday(std::int64_t day) {
    std::int64_t r = (day + 3) % 7;
    if (r < 0) r += 7;
    return int(r) + 1;
  }

  // The instant that reads as wall seconds `w`: the earlier one of a
  // repeated hour, the first after the jump for a skipped one.
  std::int64_t moment(std::int64_t w) const {
    const std::int64_t a = w - offset(w - kDaySeconds);
    const std::int64_t b = w - offset(w + kDaySeconds);
    std::int64_t lo = std::min(a, b), hi = std::max(a, b);
    if (wall(lo) == w) return lo;
    if (wall(hi) == w) return hi;
    const std::int64_t loOffset = offset(lo);
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (offset(mid) == loOffset) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return hi;
  }

  std::optional<std::int64_t> beginOn(const Routine& r, std::int64_t day) const {
    if (!r.counts() || !r.days().contains(weekday(day))) return std::nullopt;
    const std::int64_t begin = moment(day * kDaySeconds + r.begin() * 60);
    if (!r.end()) return begin;
    const std::int64_t endDay = *r.end() <= r.begin() ? day + 1 : day;
    const std::int64_t end = moment(endDay * kDaySeconds + *r.end() * 60);
    if (begin < end) return begin;
    return std::nullopt;
  }
};

}  // namespace

std::int64_t localZoneOffset(std::int64_t instant) {
  return QDateTime::fromSecsSinceEpoch(instant).offsetFromUtc();
}

std::optional<Moment> Routine::nextBegin(const std::vector<Routine>& routines, Moment now, const ZoneOffset& offset) {
  const Wall wall{offset};
  const std::int64_t n = floorDiv(microsOf(now), 1'000'000);
  const std::int64_t today = wall.dayOf(n);
  std::optional<std::int64_t> best;
  const std::size_t count = std::min<std::size_t>(routines.size(), kMaxRoutines);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::int64_t d = today - 1; d <= today + 15; ++d) {
      const auto begin = wall.beginOn(routines[i], d);
      if (!begin || *begin <= n) continue;
      if (!best || *begin < *best) best = begin;
      break;
    }
  }
  if (!best) return std::nullopt;
  return momentOfMicros(*best * 1'000'000);
}

}  // namespace vamsu::app
