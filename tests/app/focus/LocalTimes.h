#pragma once

#include <QDate>

#include <chrono>
#include <vector>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app::testing {

// A local date and time of the zone the test runs in.
inline Moment local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return localMoment(QDate(y, mo, d), h, mi, s) + std::chrono::milliseconds(ms);
}

inline Moment local(QDate day, int h = 0, int mi = 0, int s = 0) { return localMoment(day, h, mi, s); }

// The days of a year whose length is not 24 hours in the zone the test runs
// in: the days the clocks change.
inline std::vector<QDate> clockChangeDays(int year) {
  std::vector<QDate> days;
  for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
    if (nextLocalMidnight(localMoment(d)) - localMoment(d) != std::chrono::hours(24)) days.push_back(d);
  }
  return days;
}

}  // namespace vamsu::app::testing
