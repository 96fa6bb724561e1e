#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vamsu::lock {

// One argument of a lock text: a count or a text.
using TextArgument = std::variant<std::int64_t, std::string>;

// The lock's own notification texts.
struct L10n {
  // The text for the key with the arguments filled in. No language tables
  // ship with the lock yet, so every key takes its Dutch default text.
  static std::string f(std::string_view key, std::string_view defaultText, const std::vector<TextArgument>& arguments);
};

// Fills printf-style placeholders: %ld (and %d, %lld) for counts, %@ for
// texts, %1$ld / %2$@ to pick an argument by position, %% for a percent sign.
// A placeholder without an argument becomes nothing; an unknown one is kept.
std::string formatText(std::string_view pattern, const std::vector<TextArgument>& arguments);

}  // namespace vamsu::lock
