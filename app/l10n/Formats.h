#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/time/Clock.h"

// Calendar days and the texts every screen shows for durations, minutes,
// grades, numbers, dates and sizes. Days are local calendar days and weeks
// start on Monday. A "date" is a moment at the first instant of its local
// day (midnight, or the first moment after a clock change that skips
// midnight). Texts follow the current language, except `ago` and `relDays`,
// which are Dutch in every language.
namespace vamsu::app {

// The calendar of one period row: its number and the dates of the period and
// of its break, each possibly unset.
struct PeriodSpan {
  int number = 0;
  std::optional<QDate> start;
  std::optional<QDate> end;
  std::optional<QDate> breakStart;
  std::optional<QDate> breakEnd;
};

// Today's local date at midnight.
QDateTime today(const Clock& clock = Clock::system());

// Equal year, month and day, each moment read in its own zone (local or UTC).
bool sameDay(const QDateTime& a, const QDateTime& b);

// Local midnight of the day `n` calendar days after the date's day; the time
// of day is dropped and summer time never shifts the result.
QDateTime addDays(const QDateTime& date, int n);

// The Monday of the date's week, at midnight.
QDateTime mondayOf(const QDateTime& date);

// Whole calendar days from a's day to b's day, negative when b is earlier.
int daysBetween(const QDateTime& a, const QDateTime& b);

// The first period, in list order, whose start and end are both set and
// enclose the date's day (inclusive); its index in `periods`.
std::optional<std::size_t> periodOf(const std::vector<PeriodSpan>& periods, const QDateTime& date);

// The period week such as "3.1" (period 3, first week); none outside every
// period and inside a period's break. Weeks after a break do not count it.
std::optional<QString> weekLabel(const std::vector<PeriodSpan>& periods, const QDateTime& date);

// A running clock: "7:05" below one hour, "12:03:09" from one hour on.
QString fmtClock(std::chrono::microseconds duration);

// Minutes since midnight as "9:05".
QString fmtTime(int minutes);

// A short duration: "45 min", "1 u 35", "1 h", "1 Std. 35".
QString fmtMinutes(int minutes);

// A grade with one decimal, or two when the second is not zero: "7,5", "6,75".
QString fmtGrade(double grade);

// A whole number without decimals, else one decimal: "8", "7,3".
QString fmtNum(double value);

// Weekday, day and short month: "do 14 mrt", "Do., 14. März".
QString fmtDay(const QDateTime& date);

// Day and short month: "14 mrt", "14. März".
QString fmtDayMonth(const QDateTime& date);

// "zojuist", "12 min", "5 uur", "gisteren", else the day as `fmtDay`.
QString ago(const QDateTime& moment, const Clock& clock = Clock::system());

// "1024 kB" below 1 MiB (kilobytes rounded up), "1,5 MB" from 1 MiB on.
QString fmtSize(std::int64_t bytes);

// "vandaag", "morgen", "over 7 dagen", "1 dag te laat", "2 dagen te laat".
QString relDays(int days);

}  // namespace vamsu::app
