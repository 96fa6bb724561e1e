#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/data/tree/TreeState.h"

namespace vamsu::app {

// What a tree reaches next: a stage and the study minutes still needed, or a
// resident that moves in soon (no stage, 0 minutes).
struct TreeNext {
  std::optional<TreeStage> stage;
  bool resident = false;
  std::int64_t minutesLeft = 0;

  static TreeNext forStage(TreeStage stage, std::int64_t minutesLeft) { return {stage, false, minutesLeft}; }
  static TreeNext forResident() { return {std::nullopt, true, 0}; }

  bool operator==(const TreeNext&) const = default;

  // "TreeNext.stage(TreeStage.shrub, 540)" or "TreeNext.resident()".
  QString toString() const;
};

}  // namespace vamsu::app

template <>
struct std::hash<vamsu::app::TreeNext> {
  std::size_t operator()(const vamsu::app::TreeNext& n) const noexcept {
    std::size_t h = n.stage ? std::size_t(*n.stage) + 1 : 0;
    h ^= std::hash<std::int64_t>{}(n.minutesLeft) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h ^ (n.resident ? 0x5bd1e995 : 0);
  }
};
