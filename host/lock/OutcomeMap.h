#pragma once

#include <optional>

#include "lock/core/Outcome.h"
#include "platform/json/Json.h"

namespace vamsu::host {

// What a lock-core outcome tells the app side: always "uitkomst", naming the
// outcome, with the keys of its case. No outcome at all is {"uitkomst":
// "uit"}. Moments are whole milliseconds in floating-point numbers.
Json describe(const std::optional<lock::Outcome>& outcome);

// The state map with every entry of the outcome map put into it; the
// outcome's value wins where both have a key.
Json merged(Json state, const Json& outcome);

}  // namespace vamsu::host
