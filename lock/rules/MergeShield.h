#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace vamsu::lock {

// The most apps, or the most websites, a shield holds.
inline constexpr std::size_t shieldLimit = 50;

// The identifying text of a token; token types provide their own overload
// next to the type.
inline const std::string& tokenText(const std::string& token) { return token; }

// Adds the new tokens to the current ones while fewer than 50 are held. The
// new tokens are taken in the order of their text, so the same two sets always
// keep the same tokens whatever order the sets happen to iterate in. A current
// set of 50 or more comes back unchanged.
template <typename TokenSet>
TokenSet mergeShield(const TokenSet& current, const TokenSet& incoming) {
  using Token = typename TokenSet::value_type;
  TokenSet merged = current;
  if (merged.size() >= shieldLimit) return merged;
  std::vector<const Token*> fresh;
  for (const Token& token : incoming) {
    if (!current.contains(token)) fresh.push_back(&token);
  }
  std::sort(fresh.begin(), fresh.end(),
            [](const Token* a, const Token* b) { return tokenText(*a) < tokenText(*b); });
  for (const Token* token : fresh) {
    if (merged.size() >= shieldLimit) break;
    merged.insert(*token);
  }
  return merged;
}

}  // namespace vamsu::lock
