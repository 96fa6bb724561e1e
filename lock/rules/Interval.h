#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "lock/rules/Moments.h"

namespace vamsu::lock {

// The planned activity an interval belongs to.
struct Interval {
  enum class Kind { block, cap, end, breakEnd };

  Kind kind = Kind::cap;
  std::int64_t block = 0;  // for `block`: counted from 0

  static Interval blockNumber(std::int64_t n) { return {Kind::block, n}; }
  static Interval cap() { return {Kind::cap, 0}; }
  static Interval end() { return {Kind::end, 0}; }
  static Interval breakEnd() { return {Kind::breakEnd, 0}; }

  bool operator==(const Interval&) const = default;
};

// The interval an activity name stands for: "vamsu.blok.<n>", "vamsu.grens"
// (and the older "vamsu.middernacht"), "vamsu.einde", "vamsu.pauze"; any
// other name stands for none.
std::optional<Interval> interval(std::string_view activityName);

// What the end of a planned interval means.
struct IntervalEnd {
  struct Finish {
    Date at;
    bool operator==(const Finish&) const = default;
  };
  // A block is over: unlock for a pause now?, and the block activity to plan next.
  struct BlockDone {
    bool unlock = false;
    std::int64_t plan = 0;
    bool operator==(const BlockDone&) const = default;
  };
  struct Nothing {
    bool operator==(const Nothing&) const = default;
  };
  struct Release {
    bool operator==(const Release&) const = default;
  };
  // Lock again after a break.
  struct Relock {
    bool operator==(const Relock&) const = default;
  };

  using Value = std::variant<Finish, BlockDone, Nothing, Release, Relock>;
  Value value;

  static IntervalEnd finish(Date at) { return {Finish{at}}; }
  static IntervalEnd blockDone(bool unlock, std::int64_t plan) { return {BlockDone{unlock, plan}}; }
  static IntervalEnd nothing() { return {Nothing{}}; }
  static IntervalEnd release() { return {Release{}}; }
  static IntervalEnd relock() { return {Relock{}}; }

  template <typename Case>
  const Case* get() const { return std::get_if<Case>(&value); }

  bool operator==(const IntervalEnd&) const = default;
};

}  // namespace vamsu::lock
