#pragma once

#include <array>
#include <optional>
#include <vector>

#include "app/data/tree/shape/LeafMeasures.h"
#include "app/data/tree/shape/TreeRecords.h"

namespace vamsu::app::tree {

class TreeShape;

// The moments of a tree's life at which leaf placement tests a leaf for
// room: 54 growths of the young tree and the full-grown tree at three ages.
// It keeps the tree posed at each moment, the overlap a leaf may have there,
// the seed leaves and the wood a leaf must keep off, and the leaves placed
// so far with their footprints, one grid per moment.
class PlacementMoments {
 public:
  static constexpr int kSamples = 57;
  static constexpr int kFullYoung = 54;
  using Prints = std::array<std::optional<Footprint>, kSamples>;

  struct Sample {
    double g;
    double age;
  };

  // The tree posed at the births the branches have now.
  explicit PlacementMoments(const TreeShape& shape);

  const Sample& sample(int i) const { return samples_[i]; }
  // One of the young moments nearest a growth that every tip leaf is tested at.
  bool checkpoint(int i) const { return checkpoint_[i]; }

  // Room of a footprint at moment i; 9 when there is none. The search stops
  // as soon as the score falls below `stop`. A score ≥ 1 means room.
  double room(const std::optional<Footprint>& footprint, int i, double stop) const;
  std::optional<Footprint> footprintAt(const Leaf& leaf, int i) const;
  // Places leaf `id` with its footprints at every moment.
  void keep(int id, const Prints& prints);
  // The placed leaves in placing order.
  const std::vector<int>& placed() const { return placed_; }
  // Poses branches b to end (a subtree) again at every moment after growth
  // `from`, once their births have moved.
  void repose(int b, int end, double from);

 private:
  int nearest(double g) const;

  const TreeShape& shape_;
  double k_;
  std::vector<Sample> samples_;
  std::vector<Pose> poses_;
  std::vector<double> threshold_;
  std::vector<std::vector<Spot>> seedSpots_;
  std::vector<int> wood_;
  std::array<bool, kSamples> checkpoint_{};

  // Placed leaves in placing order, their spots per moment and one grid per
  // moment holding placed numbers.
  std::vector<int> placed_;
  std::vector<std::array<std::optional<Spot>, kSamples>> placedSpots_;
  std::vector<LeafGrid> grids_;
};

}  // namespace vamsu::app::tree
