#include "lock/rules/Calendar.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace vamsu::lock {

Calendar Calendar::current() { return Calendar(); }

Calendar::Calendar(QTimeZone zone) : zone_(std::move(zone)) {}

QTimeZone Calendar::zone() const { return zone_ ? *zone_ : QTimeZone::systemTimeZone(); }

std::optional<Date> Calendar::startOfNextDay(Date t) const {
  // Beyond a few million years the calendar has nothing sensible to say, and
  // the milliseconds would no longer fit.
  if (!(std::fabs(secondsSince1970(t)) < 1.0e14)) return std::nullopt;
  const auto ms = static_cast<qint64>(std::floor(millisSince1970(t)));
  const QDateTime here = zone_ ? QDateTime::fromMSecsSinceEpoch(ms, *zone_) : QDateTime::fromMSecsSinceEpoch(ms);
  const QDate next = here.date().addDays(1);
  if (!next.isValid()) return std::nullopt;
  // A day whose midnight is skipped begins at its first valid moment.
  const QDateTime begin = zone_ ? next.startOfDay(*zone_) : next.startOfDay();
  if (!begin.isValid()) return std::nullopt;
  return dateFromMillis(static_cast<double>(begin.toMSecsSinceEpoch()));
}

std::optional<Calendar::Fields> Calendar::fields(Date t) const {
  if (!(std::fabs(secondsSince1970(t)) < 1.0e14)) return std::nullopt;
  const auto ms = static_cast<qint64>(std::floor(secondsSince1970(t)) * 1000.0);
  const QDateTime here = zone_ ? QDateTime::fromMSecsSinceEpoch(ms, *zone_) : QDateTime::fromMSecsSinceEpoch(ms);
  if (!here.isValid()) return std::nullopt;
  const QDate d = here.date();
  const QTime time = here.time();
  return Fields{d.year(), d.month(), d.day(), time.hour(), time.minute(), time.second()};
}

}  // namespace vamsu::lock
