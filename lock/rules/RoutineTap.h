#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "lock/rules/Decision.h"

namespace vamsu::lock {

// What a tap means once a weekly routine lock is taken into account.
struct RoutineTap {
  // The routine is not touched: carry out the session decision.
  struct Plain {
    Decision decision;
    bool operator==(const Plain&) const = default;
  };
  // Release the routine lock for now, and carry out the decision on the
  // session when there is one.
  struct Release {
    std::optional<Decision> stop;
    bool operator==(const Release&) const = default;
  };
  // Refused: nothing is released.
  struct Locked {
    std::int64_t minutes = 0;
    bool operator==(const Locked&) const = default;
  };

  using Value = std::variant<Plain, Release, Locked>;
  Value value;

  static RoutineTap plain(Decision d) { return {Plain{d}}; }
  static RoutineTap release(std::optional<Decision> stop) { return {Release{stop}}; }
  static RoutineTap locked(std::int64_t minutes) { return {Locked{minutes}}; }

  template <typename Case>
  const Case* get() const { return std::get_if<Case>(&value); }

  bool operator==(const RoutineTap&) const = default;
};

}  // namespace vamsu::lock
