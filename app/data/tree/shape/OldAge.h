#pragma once

namespace vamsu::app::tree {

class TreeRandom;
class TreeShape;

// Old age of a shape: the pose its skeleton takes on at age 1, the elder
// leaves that fill the old crown and the features of old wood (knots, stubs,
// roots, creeping lines, a hollow), and the thinning that keeps an elder
// leaf off the leaves already in the crown.
//
// Both steps run once, inside the shape's constructor: `grow` before leaf
// placement with the old-age generator, `thin` after it without a draw.
class OldAge {
 public:
  explicit OldAge(TreeShape& shape) : shape_(shape) {}

  void grow(TreeRandom& random);
  void thin();

 private:
  TreeShape& shape_;
};

}  // namespace vamsu::app::tree
