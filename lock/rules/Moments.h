#pragma once

#include "lock/time/Date.h"

namespace vamsu::lock {

// The rules compute with the lock's `Date` (real seconds since 1970). These
// name the other epochs a moment meets: milliseconds for the app side's maps,
// seconds since 2001-01-01 UTC in the stored followed session.
inline constexpr double referenceDateSince1970 = 978307200.0;

inline Date dateFromMillis(double millis) { return dateFromSeconds(millis / 1000.0); }
inline double millisSince1970(Date date) { return secondsSince1970(date) * 1000.0; }

inline Date dateSinceReferenceDate(double seconds) { return dateFromSeconds(seconds + referenceDateSince1970); }
inline double secondsSinceReferenceDate(Date date) { return secondsSince1970(date) - referenceDateSince1970; }

// Later than any moment a session can reach: 4001-01-01 UTC.
inline Date distantFuture() { return dateSinceReferenceDate(63113904000.0); }

inline Date later(Date a, Date b) { return a < b ? b : a; }
inline Date earlier(Date a, Date b) { return b < a ? b : a; }

// Seconds from one moment to another; negative when `to` comes first.
inline double secondsBetween(Date from, Date to) { return (to - from).count(); }

}  // namespace vamsu::lock
