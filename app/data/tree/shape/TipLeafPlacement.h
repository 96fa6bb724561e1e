#pragma once

#include <array>
#include <vector>

#include "app/data/tree/shape/PlacementMoments.h"

namespace vamsu::app::tree {

class LeafCandidates;
class Subtrees;
class TreeShape;

// Places the tip leaves, earliest shoot first. Each searches a delay of its
// shoot's birth and a turn of its own for room at the moments it is tested
// at; a limb on the first-leaf schedule may go back to its own schedule, and
// a shoot that still finds too little room may lose its last twig. A tip
// leaf whose shoot is cut is dropped.
class TipLeafPlacement {
 public:
  // The branches' births as they are now are what a delay starts from.
  TipLeafPlacement(TreeShape& shape, Subtrees& subtrees, LeafCandidates& candidates, PlacementMoments& moments);

  void place();

 private:
  static constexpr int kSamples = PlacementMoments::kSamples;
  using Prints = PlacementMoments::Prints;

  // A leaf's base at one moment, turned by an offset when scored.
  struct Base {
    bool shown = false;
    Point base;
    double angle = 0.0;
    double length = 0.0;
    double weight = 0.0;
  };
  using Bases = std::array<Base, kSamples>;

  double settle(int id);
  void applyDelay(int id, double delay);
  Bases bases(int id, const std::vector<int>& moments) const;
  double worst(const std::vector<int>& moments, const Bases& bases, double offset, double stop);
  double one(int i, const Bases& bases, double offset, double stop) const;

  void delay(int b, double delta);
  void shift(int id, double delta);
  void later(int id, double delta);
  void asKnot(bool on, int id, double birth, double span);

  TreeShape& shape_;
  Subtrees& subtrees_;
  LeafCandidates& cand_;
  PlacementMoments& moments_;
  std::vector<double> snapshot_;  // births at the end of the first-leaf schedule
  bool dirty_ = false;
  int lastWorst_ = 0;
};

}  // namespace vamsu::app::tree
