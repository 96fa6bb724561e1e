#pragma once

#include <optional>

#include "lock/core/Date.h"

namespace vamsu::lock {

class Calendar;

// A moment as the activity center takes it: a time of day, or a full date
// when the interval does not lie within one day.
struct DateComponents {
  std::optional<int> year;
  std::optional<int> month;
  std::optional<int> day;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const DateComponents&) const = default;
};

// The interval an activity is armed for.
struct ActivitySchedule {
  DateComponents start;
  DateComponents end;
  bool repeats = false;

  // The interval from..until, not repeating, on the clock the activity
  // center reads: both ends and now are shifted by the stored clock skew.
  // Both ends fall on the shifted now's calendar day: times of day; else
  // full dates. None when the calendar cannot name a moment.
  static std::optional<ActivitySchedule> between(Date from, Date until, Date now, double skew,
                                                 const Calendar& calendar);

  bool operator==(const ActivitySchedule&) const = default;
};

}  // namespace vamsu::lock
