#pragma once

#include <array>

namespace vamsu::app {

enum class DayPart { night, morning, afternoon, evening };

// At which hours of the day a course gets its focus.
struct DayShape {
  std::array<double, 24> hours{};  // focus minutes in local clock hour h
  DayPart part = DayPart::night;   // the part of the day with the most minutes

  bool operator==(const DayShape&) const = default;

  // The hours divided by the largest of them; all 0 when that is 0.
  std::array<double, 24> shades() const;
};

}  // namespace vamsu::app
