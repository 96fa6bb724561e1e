#include "lock/rules/L10n.h"

#include <cctype>
#include <charconv>

namespace vamsu::lock {
namespace {

std::string text(const TextArgument& argument) {
  if (const auto* n = std::get_if<std::int64_t>(&argument)) return std::to_string(*n);
  return std::get<std::string>(argument);
}

}  // namespace

std::string L10n::f(std::string_view key, std::string_view defaultText, const std::vector<TextArgument>& arguments) {
  // The key names the entry the language tables will give; until they exist
  // the default is the text.
  static_cast<void>(key);
  return formatText(defaultText, arguments);
}

std::string formatText(std::string_view pattern, const std::vector<TextArgument>& arguments) {
  std::string out;
  std::size_t nextArgument = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    std::size_t position = 0;
    std::size_t digitsEnd = j;
    while (digitsEnd < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[digitsEnd]))) ++digitsEnd;
    if (digitsEnd > j && digitsEnd < pattern.size() && pattern[digitsEnd] == '$') {
      // A position too large to read picks no argument.
      if (std::from_chars(pattern.data() + j, pattern.data() + digitsEnd, position).ec != std::errc()) {
        position = static_cast<std::size_t>(-1);
      }
      j = digitsEnd + 1;
    }
    while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'q' || pattern[j] == 'z')) ++j;
    if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i' && pattern[j] != '@')) {
      out += c;  // not a placeholder of ours: keep the percent sign as written
      ++i;
      continue;
    }
    const std::size_t index = position > 0 ? position - 1 : nextArgument++;
    if (index < arguments.size()) out += text(arguments[index]);
    i = j + 1;
  }
  return out;
}

}  // namespace vamsu::lock
