#include "lock/rules/Interval.h"

#include <charconv>

namespace vamsu::lock {

std::optional<Interval> interval(std::string_view name) {
  if (name == "vamsu.grens" || name == "vamsu.middernacht") return Interval::cap();
  if (name == "vamsu.einde") return Interval::end();
  if (name == "vamsu.pauze") return Interval::breakEnd();
  constexpr std::string_view blockPrefix = "vamsu.blok.";
  if (!name.starts_with(blockPrefix)) return std::nullopt;
  const std::string_view digits = name.substr(blockPrefix.size());
  // Only plain digits: the planner writes nothing else, and a sign or a
  // trailing word means the name is not one of ours.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return Interval::blockNumber(n);
}

}  // namespace vamsu::lock
