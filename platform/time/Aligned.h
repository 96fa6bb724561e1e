#pragma once

#include <chrono>
#include <cstdint>

#include "platform/time/FloorDiv.h"

namespace vamsu {

// The delay from `nowMillis` to the next moment that is a whole multiple of
// `period` since 1970. Every repeating timer of the app is armed this way,
// so timers whose periods are whole seconds fall on the same moments and
// wake the process once instead of once each. A timer that fired a little
// early would find its own moment just ahead: within `kAlignSlack` of it the
// next one is taken, so it never runs twice for one moment.
inline constexpr std::chrono::milliseconds kAlignSlack{200};

constexpr std::chrono::milliseconds untilAligned(std::int64_t nowMillis, std::chrono::milliseconds period) {
  const std::int64_t p = period.count();
  std::int64_t delay = (floorDiv(nowMillis, p) + 1) * p - nowMillis;
  if (delay < kAlignSlack.count()) delay += p;
  return std::chrono::milliseconds(delay);
}

static_assert(untilAligned(1'000, std::chrono::seconds(1)).count() == 1'000);
static_assert(untilAligned(1'999, std::chrono::seconds(1)).count() == 1'001);
static_assert(untilAligned(3'137, std::chrono::seconds(2)).count() == 863);
static_assert(untilAligned(-1'500, std::chrono::seconds(5)).count() == 1'500);

}  // namespace vamsu
