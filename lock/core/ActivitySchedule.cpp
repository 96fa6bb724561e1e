/*
 * Builds a one-off interval by shifting both ends and now by the skew, naming them in the calendar
 * and choosing between times of day and full dates.
 */
#include "lock/core/ActivitySchedule.h"

#include "lock/rules/Calendar.h"

namespace vamsu::lock {
namespace {

DateComponents timeOfDay(const Calendar::Fields& f) { return {std::nullopt, std::nullopt, std::nullopt, f.hour, f.minute, f.second}; }
DateComponents fullDate(const Calendar::Fields& f) { return {f.year, f.month, f.day, f.hour, f.minute, f.second}; }

}  // namespace

std::optional<ActivitySchedule> ActivitySchedule::between(Date from, Date until, Date now, double skew,
                                                          const Calendar& calendar) {
  const Seconds shift(skew);
  const auto a = calendar.fields(from + shift);
  const auto b = calendar.fields(until + shift);
  const auto n = calendar.fields(now + shift);
  if (!a || !b || !n) return std::nullopt;
  const auto sameDay = [&n](const Calendar::Fields& f) {
    return f.year == n->year && f.month == n->month && f.day == n->day;
  };
  // With the shifted now on 3 May, 10:00 to 11:30 that day gives bare times. 23:30 to 00:15
  // crosses midnight and gives full dates, and so does an interval lying wholly on 4 May.
  if (sameDay(*a) && sameDay(*b)) return ActivitySchedule{timeOfDay(*a), timeOfDay(*b), false};
  return ActivitySchedule{fullDate(*a), fullDate(*b), false};
}

}  // namespace vamsu::lock
