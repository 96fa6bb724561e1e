#pragma once

#include <compare>

namespace vamsu::lock {

// An absolute point in time as seconds since 1970-01-01 00:00:00 UTC, with
// fractions. The rules do all their time arithmetic on real seconds, so a
// moment is a real number too; the named conversions keep the three epochs the
// lock meets (milliseconds for the app side, 2001 seconds for stored followed
// sessions) from being mixed up.
struct Moment {
  double seconds = 0;

  static constexpr double referenceDateOffset = 978307200.0;  // 2001-01-01 UTC

  static constexpr Moment fromMillis(double millis) { return Moment{millis / 1000.0}; }
  static constexpr Moment sinceReferenceDate(double s) { return Moment{s + referenceDateOffset}; }
  // Later than any moment a session can reach: 4001-01-01 UTC.
  static constexpr Moment distantFuture() { return sinceReferenceDate(63113904000.0); }

  constexpr double millis() const { return seconds * 1000.0; }
  constexpr double secondsSinceReferenceDate() const { return seconds - referenceDateOffset; }

  constexpr Moment operator+(double s) const { return Moment{seconds + s}; }
  constexpr Moment operator-(double s) const { return Moment{seconds - s}; }
  constexpr double operator-(Moment other) const { return seconds - other.seconds; }

  constexpr auto operator<=>(const Moment&) const = default;
};

constexpr Moment later(Moment a, Moment b) { return a < b ? b : a; }
constexpr Moment earlier(Moment a, Moment b) { return b < a ? b : a; }

}  // namespace vamsu::lock
