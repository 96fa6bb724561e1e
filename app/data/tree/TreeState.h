#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vamsu::app {

enum class TreeStage { seedling, shrub, sapling, full, old };

// "TreeStage.sapling".
QString treeStageText(TreeStage stage);

enum class TreeLife { alive };

// A course's tree as its study minutes and the running session make it.
struct TreeState {
  double growth = 0;          // 0..1
  bool weekMet = false;       // this week's minutes reach the weekly goal
  std::int64_t weeksMet = 0;  // weeks that reached the goal, at most 12
  TreeLife life = TreeLife::alive;
  std::int64_t reservedCount = 0;
  double reservedLevel = 0.0;
  double fresh = 0;           // today's study seconds / 120
  double age = 0;             // 0..1

  bool operator==(const TreeState&) const = default;

  // A course on which no tree has been sown yet.
  bool emptyPlot() const { return growth <= 0 && weeksMet == 0; }
};

}  // namespace vamsu::app

template <>
struct std::hash<vamsu::app::TreeState> {
  std::size_t operator()(const vamsu::app::TreeState& s) const noexcept {
    std::size_t h = 0;
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(s.growth));
    mix(std::hash<bool>{}(s.weekMet));
    mix(std::hash<std::int64_t>{}(s.weeksMet));
    mix(std::size_t(s.life));
    mix(std::hash<std::int64_t>{}(s.reservedCount));
    mix(std::hash<double>{}(s.reservedLevel));
    mix(std::hash<double>{}(s.fresh));
    mix(std::hash<double>{}(s.age));
    return h;
  }
};
