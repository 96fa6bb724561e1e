#pragma once

#include <cstdint>

namespace vamsu::lock {

// Where a moment falls in the cycle of blocks and pauses.
struct Phase {
  enum class Kind { block, pause };

  Kind kind = Kind::block;
  std::int64_t index = 0;  // the cycle, counted from 0
  double secondsLeft = 0;  // until this block or pause ends; infinite for an endless block

  static Phase block(std::int64_t index, double secondsLeft) { return {Kind::block, index, secondsLeft}; }
  static Phase pause(std::int64_t index, double secondsLeft) { return {Kind::pause, index, secondsLeft}; }

  bool isBlock() const { return kind == Kind::block; }
  bool isPause() const { return kind == Kind::pause; }

  bool operator==(const Phase&) const = default;
};

}  // namespace vamsu::lock
