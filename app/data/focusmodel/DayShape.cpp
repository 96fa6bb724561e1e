/*
 * Scales the hourly minutes so that the busiest hour becomes 1: 30 and 60 give 0.5 and 1.
 */
#include "app/data/focusmodel/DayShape.h"

#include <algorithm>

namespace vamsu::app {

std::array<double, 24> DayShape::shades() const {
  std::array<double, 24> out{};
  const double largest = *std::max_element(hours.begin(), hours.end());
  if (largest == 0) return out;
  for (std::size_t h = 0; h < hours.size(); ++h) out[h] = hours[h] / largest;
  return out;
}

}  // namespace vamsu::app
