#pragma once

#include <vector>

namespace vamsu::app::tree {

class LeafCandidates;
class PlacementMoments;
class TreeRandom;
class TreeShape;

// Turns the leaves the skeleton proposed into the tree's final young leaves:
// which stay, how tip leaves are tilted, when each comes out, which limbs
// start early to carry the seedling's first leaves, which branches start a
// little later and which twigs are pruned. A leaf may only come out where it
// has room: it is tested against the leaves placed before it, the seed leaves
// and the wood, on the tree posed at 57 moments of its life.
//
// Runs once, inside the shape's constructor, after the aged skeleton exists:
// the candidates with their first-leaf schedule, the tip leaves, then the
// other leaves, then the final order of the shape's leaves.
class LeafPlacement {
 public:
  LeafPlacement(TreeShape& shape, std::vector<double> jitter, TreeRandom& random);
  void run();

 private:
  // Places the other leaves, earliest first: each comes out at the first
  // moment from which it has room for the rest of the young tree, and fades
  // with age when the old tree has no room for it.
  void placeOtherLeaves(LeafCandidates& candidates, PlacementMoments& moments);
  void finalOrder(const LeafCandidates& candidates, const std::vector<int>& placed);

  TreeShape& shape_;
  std::vector<double> jitter_;
  TreeRandom& random_;
};

}  // namespace vamsu::app::tree
