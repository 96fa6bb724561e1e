#pragma once

#include <QTimeZone>

#include <cstdint>

namespace vamsu::lock {

class Calendar;

// Local time in one zone, on whole seconds: the day a moment falls on and the
// moment a local reading stands for. Daylight-saving gaps and repeats are
// settled from the zone's offsets alone, so the answer never depends on how
// a date library resolves a reading that does not exist or exists twice.
//
// Local seconds are a wall reading written as if it were UTC: local day
// number × 86400 + seconds into that day.
class WallClock {
 public:
  explicit WallClock(QTimeZone zone);
  // The zone of the calendar (the process's TZ for the current one).
  static WallClock of(const Calendar& calendar);

  const QTimeZone& zone() const { return zone_; }

  // Seconds east of UTC in force at the instant.
  std::int64_t offset(std::int64_t instant) const;
  // The local day number (days since 1970-01-01 local) of an instant.
  std::int64_t day(std::int64_t instant) const;
  // The instant of a local reading: the earlier pass of a repeated reading,
  // the moment of the jump for a skipped one.
  std::int64_t moment(std::int64_t localSeconds) const;
  // The local reading of an instant.
  std::int64_t local(std::int64_t instant) const { return instant + offset(instant); }
  // Whether the reading occurs twice (the hour the clocks go back).
  bool repeated(std::int64_t localSeconds) const;

  // 1 = Monday … 7 = Sunday; day 0 is a Thursday.
  static std::int64_t weekday(std::int64_t day);

 private:
  QTimeZone zone_;
};

}  // namespace vamsu::lock
