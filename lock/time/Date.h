#pragma once

#include <chrono>
#include <cstdint>

#include "platform/prefs/PrefValue.h"

namespace vamsu::lock {

// A moment as the lock computes with it: seconds since 1970 with the
// fraction, the same number the preferences keep for a date, so a moment is
// never rounded on its way in or out of the store. The rules and the engine
// both count in it, so it lives on a floor of its own below both.
using Seconds = std::chrono::duration<double>;
using Date = std::chrono::time_point<std::chrono::system_clock, Seconds>;

inline Date dateFromSeconds(double secondsSince1970) { return Date(Seconds(secondsSince1970)); }
inline Date dateFromMicros(std::int64_t micros) {
  return dateFromSeconds(static_cast<double>(micros) / 1e6);
}
inline double secondsSince1970(Date date) { return date.time_since_epoch().count(); }

inline PrefDate toPrefDate(Date date) { return PrefDate{secondsSince1970(date)}; }
inline Date fromPrefDate(PrefDate date) { return dateFromSeconds(date.secondsSince1970); }

}  // namespace vamsu::lock
