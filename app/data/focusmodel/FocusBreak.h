#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "app/data/focusmodel/Moment.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A manual break taken during a focus session; `end` is after `start`.
struct FocusBreak {
  Moment start;
  Moment end;

  bool operator==(const FocusBreak&) const = default;

  // The breaks of a "pauzes" value: every [start ms, end ms] pair of two
  // numbers whose end lies after its start; anything else is skipped.
  static std::vector<FocusBreak> listFrom(const Json& value);
};

}  // namespace vamsu::app

template <>
struct std::hash<vamsu::app::FocusBreak> {
  std::size_t operator()(const vamsu::app::FocusBreak& b) const noexcept {
    const std::size_t h = std::hash<std::int64_t>{}(vamsu::app::microsOf(b.start));
    return h ^ (std::hash<std::int64_t>{}(vamsu::app::microsOf(b.end)) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
