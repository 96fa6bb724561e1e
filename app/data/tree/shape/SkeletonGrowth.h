#pragma once

#include <cstdint>
#include <vector>

#include "app/data/tree/shape/TreeMath.h"

namespace vamsu::app::tree {

class TreeRandom;
class TreeShape;

// The young tree of a shape and what the skeleton generator decides
// besides: the skeleton with its leaves and fruit spots, the leaf jitters,
// and after leaf placement the shuffles and picks the painter reads. Each
// step takes its draws in a fixed order from the one generator, so the steps
// run in the order the shape's constructor calls them.
class SkeletonGrowth {
 public:
  SkeletonGrowth(TreeShape& shape, TreeRandom& random) : shape_(shape), random_(random) {}

  // The skeleton grown depth first, normalised so that the crown fits in
  // about one unit of height and of width, and each branch's tip child.
  void grow();
  // One jitter per young leaf for leaf placement. Drawn for the fruit spots
  // as well, though only the leaves' values are used.
  std::vector<double> leafJitter();
  // After leaf placement: the fruit spots shuffled, the twig ends that may
  // carry fruit, the order in which leaves grow back, the fallen leaves, the
  // nest's fork (picked by the key's seed) and the squirrel's limb.
  void choose(std::int64_t seed);

 private:
  double leaned(double theta) const { return theta + (kPi / 2 - theta) * lean_; }
  // A branch and, before its parent draws anything more, its whole subtree.
  void growBranch(Point origin, double angle, double length, int depth, double width, int limb, int parent,
                  double at);
  void normalise();

  TreeShape& shape_;
  TreeRandom& random_;
  double spread_ = 0.0;
  double ratio_ = 0.0;
  double bend_ = 0.0;
  double lean_ = 0.0;
  int limbs_ = 0;
};

}  // namespace vamsu::app::tree
