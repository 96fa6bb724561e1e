#pragma once

#include <nlohmann/json_fwd.hpp>

namespace vamsu {

// The one value type for everything stored or exchanged (see Json.h). Headers
// that only name it include this; the code that builds or reads values
// includes Json.h.
using Json = nlohmann::ordered_json;

}  // namespace vamsu
