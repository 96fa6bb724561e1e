#pragma once

#include <optional>
#include <string_view>

#include "platform/json/Json.h"

namespace vamsu {

// Far deeper than anything we write into a settings file or a record, far
// shallower than what exhausts a thread's stack when a value is copied,
// printed or turned into typed values, each of which walks it recursively.
inline constexpr int kMaxJsonDepth = 100;

// The value of a small JSON text that another program or device may have
// written (settings, records): none when the text is not JSON, or when its
// lists and objects nest deeper than `maxDepth`. Such a file counts as
// damaged, like one that does not parse.
std::optional<Json> parseSmallJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace vamsu
