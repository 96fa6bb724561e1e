#pragma once

#include <set>
#include <variant>

#include "lock/screentime/Tokens.h"

namespace vamsu::lock {

// A category shield: every category but some apps or sites, or the named
// categories but some apps or sites. `Token` is what may be exempted.
template <typename Token>
struct ShieldPolicy {
  struct All {
    std::set<Token> except;
    bool operator==(const All&) const = default;
  };
  struct Specific {
    std::set<ActivityCategoryToken> categories;
    std::set<Token> except;
    bool operator==(const Specific&) const = default;
  };

  std::variant<All, Specific> value;

  static ShieldPolicy all(std::set<Token> except = {}) { return {All{std::move(except)}}; }
  static ShieldPolicy specific(std::set<ActivityCategoryToken> categories, std::set<Token> except = {}) {
    return {Specific{std::move(categories), std::move(except)}};
  }
  const Specific* asSpecific() const { return std::get_if<Specific>(&value); }

  bool operator==(const ShieldPolicy&) const = default;
};

}  // namespace vamsu::lock
