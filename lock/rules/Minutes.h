#pragma once

#include <cstdint>

namespace vamsu::lock {

// Minute counts come in from stored settings and from other devices. A
// million minutes lies far beyond the 24 hours any session may last, and its
// seconds fit every sum the rules make, so counts are held to this range where
// they enter the rules.
inline constexpr std::int64_t minuteLimit = 1'000'000;

// Holds an outside minute count to 0…minuteLimit; a negative count means no
// time at all.
std::int64_t clampMinutes(std::int64_t minutes);

// A real number of minutes from outside (a number in a map or JSON) as a whole
// count held to the same range; the fraction is cut off.
std::int64_t clampMinutes(double minutes);

// Whole minutes needed to cover that many seconds, rounded up and at least 1.
std::int64_t minutesCovering(double seconds);

}  // namespace vamsu::lock
