#pragma once

#include <vector>

#include "app/data/tree/shape/TreeRecords.h"

namespace vamsu::app::tree {

class TreeRandom;
class TreeShape;

// The subtrees of a shape's branches. The skeleton grows depth first, so a
// branch's subtree is the run of indices after it up to the first branch
// that is not deeper.
class Subtrees {
 public:
  explicit Subtrees(TreeShape& shape);

  // One past the last branch of b's subtree.
  int end(int b) const { return ends_[b]; }
  // Moves the births of b's subtree below b by delta, each span cut to what
  // is left of the growth.
  void follow(int b, double delta);
  // Prunes the last uncut twig on b's line of tip children, when it is
  // deeper than a limb and carries nothing uncut itself; returns it, or −1.
  int cut(int b);

 private:
  TreeShape& shape_;
  std::vector<int> ends_;
};

// The leaves leaf placement works on, by number: the skeleton's proposals
// first (by their index), then the extra leaves drawn along the branches.
// The first leaf of every shoot that does not continue its parent's tip
// rides the shoot's tip; the others get the growth at which they are meant
// to come out. Up to four limbs' tip leaves are then put on the seedling's
// first-leaf schedule, the first of them as the tree's first leaf, the
// others moving their limb (and its subtree) early with them.
class LeafCandidates {
 public:
  LeafCandidates(TreeShape& shape, Subtrees& subtrees, const std::vector<double>& jitter, TreeRandom& random);

  std::vector<Leaf> leaves;
  std::vector<double> target;     // per leaf that is no tip leaf: where along the growth it is due
  std::vector<double> startTilt;  // per tip leaf: its tilt before any turn is tried
  std::vector<char> knot;         // per tip leaf: on the first-leaf schedule, its limb moved early
  std::vector<int> tips;          // the tip leaves
  std::vector<int> others;        // the other leaves
  std::vector<double> priorBirth;  // per limb moved early: its birth before

 private:
  void propose(const std::vector<double>& jitter);
  void addExtra(TreeRandom& random);
  void scheduleFirstLeaves();

  TreeShape& shape_;
  Subtrees& subtrees_;
};

}  // namespace vamsu::app::tree
