#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// A change of the block rhythm: block number `block` (1-based) begins at
// `at`, or a pause begins there when `block` is empty.
struct FocusSwitch {
  Moment at;
  std::optional<std::int64_t> block;

  bool operator==(const FocusSwitch&) const = default;
  QString toString() const;
};

}  // namespace vamsu::app

template <>
struct std::hash<vamsu::app::FocusSwitch> {
  std::size_t operator()(const vamsu::app::FocusSwitch& s) const noexcept {
    const std::size_t h = std::hash<std::int64_t>{}(vamsu::app::microsOf(s.at));
    const std::size_t b = s.block ? std::hash<std::int64_t>{}(*s.block) : 0x51ed27;
    return h ^ (b + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};
