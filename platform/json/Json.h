#pragma once

#include <nlohmann/json.hpp>

#include "platform/json/JsonFwd.h"

namespace vamsu {

// The one value type for everything stored or exchanged. The ordered flavour
// keeps key order as written and keeps integers apart from floating numbers
// (6 stays 6, 6.0 stays 6.0), which the study file and its peers rely on.
static_assert(std::is_same_v<Json, nlohmann::ordered_json>);

}  // namespace vamsu
