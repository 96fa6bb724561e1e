#pragma once

#include <QTimeZone>

#include <optional>

#include "lock/rules/Moments.h"

namespace vamsu::lock {

// The day arithmetic of the calendar: where the next calendar day begins,
// by the calendar's days rather than by adding 24 hours.
class Calendar {
 public:
  // The system's calendar in local time (the TZ of the process).
  static Calendar current();
  explicit Calendar(QTimeZone zone);

  // The start of the day after the one holding t; none when the calendar
  // cannot name it.
  std::optional<Date> startOfNextDay(Date t) const;

  // The calendar's reading of a moment, to the whole second below it.
  struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
  };
  // None when the calendar cannot name the moment.
  std::optional<Fields> fields(Date t) const;

  // The calendar's time zone: the process's local zone for the current one.
  QTimeZone zone() const;

 private:
  Calendar() = default;

  std::optional<QTimeZone> zone_;
};

}  // namespace vamsu::lock
