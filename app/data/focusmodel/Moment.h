#pragma once

#include <QDate>
#include <QDateTime>

#include <chrono>
#include <cstdint>

// Moments on the app side are instants with microsecond precision, read in
// the local zone whenever a calendar day or a clock hour matters. Sessions
// and rows can come from other devices with any value in them, so the
// arithmetic here saturates at the ends of the 64-bit range instead of
// overflowing.
namespace vamsu::app {

using Duration = std::chrono::microseconds;
using Moment = std::chrono::sys_time<Duration>;

inline constexpr Duration kSecond = std::chrono::seconds(1);
inline constexpr Duration kMinute = std::chrono::minutes(1);
inline constexpr Duration kHour = std::chrono::hours(1);
inline constexpr Duration kDay = std::chrono::hours(24);

inline Moment momentOfMicros(std::int64_t micros) { return Moment(Duration(micros)); }
inline std::int64_t microsOf(Moment m) { return m.time_since_epoch().count(); }

Duration plus(Duration a, Duration b);
Duration times(Duration d, std::int64_t n);
Moment later(Moment m, Duration d);
Moment earlier(Moment m, Duration d);
// to - from.
Duration between(Moment from, Moment to);

// Whole seconds or minutes of a duration, truncated towards zero.
inline std::int64_t wholeSeconds(Duration d) { return d.count() / 1'000'000; }
inline std::int64_t wholeMinutes(Duration d) { return d.count() / 60'000'000; }
inline std::int64_t wholeMillis(Duration d) { return d.count() / 1'000; }

// The local calendar date of a moment.
QDate localDateOf(Moment m);
// The same as a date of the calendar helpers: its first moment.
inline QDateTime dateOf(Moment m) { return localDateOf(m).startOfDay(); }

struct LocalClock {
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalClock localClockOf(Moment m);

// The moment of a local date and time. A time that the clock passes twice
// (the hour repeated when summer time ends) gives the first of the two; a
// time that the clock skips gives the moment at which the clock jumped over
// it (02:30 on the morning summer time starts gives 03:00 summer time).
Moment localMoment(QDate date, int hour = 0, int minute = 0, int second = 0);

// 00:00 local time of the calendar day after the moment's day, so a day of
// 23 or 25 hours around a clock change ends at its real midnight.
Moment nextLocalMidnight(Moment m);

}  // namespace vamsu::app
