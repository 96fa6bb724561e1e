#pragma once

#include <array>
#include <optional>
#include <vector>

#include "app/data/tree/shape/LeafMeasures.h"
#include "app/data/tree/shape/TreeRandom.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {

// Turns the leaves the skeleton proposed into the tree's final young leaves:
// which stay, how tip leaves are tilted, when each comes out, which limbs
// start early to carry the seedling's first leaves, which branches start a
// little later and which twigs are pruned. A leaf may only come out where it
// has room: it is tested against the leaves placed before it, the seed leaves
// and the wood, on the tree posed at 57 moments of its life.
//
// Runs once, inside the shape's constructor, after the aged skeleton exists.
class LeafPlacement {
 public:
  static constexpr int kSamples = 57;
  static constexpr int kFullYoung = 54;

  LeafPlacement(TreeShape& shape, std::vector<double> jitter, TreeRandom& random);
  void run();

 private:
  using Prints = std::array<std::optional<Footprint>, kSamples>;

  struct Sample {
    double g;
    double age;
  };
  // A leaf's base at one moment, turned by an offset when scored.
  struct Base {
    bool shown = false;
    Point base;
    double angle = 0.0;
    double length = 0.0;
    double weight = 0.0;
  };
  using Bases = std::array<Base, kSamples>;

  void candidates();
  void extraLeaves();
  void firstLeafSchedule();
  void prepareSamples();
  void placeTipLeaves();
  void placeOtherLeaves();
  void finalOrder();

  // Room of a footprint at sample i; 9 when there is none. The search stops
  // as soon as the score falls below `stop`. A score ≥ 1 means room.
  double room(const std::optional<Footprint>& footprint, int i, double stop) const;
  std::optional<Footprint> footprintAt(const Leaf& leaf, int i) const;
  void keep(int id, const Prints& prints);

  double settle(int id);
  void applyDelay(int id, double delay);
  Bases bases(int id, const std::vector<int>& moments) const;
  double worst(const std::vector<int>& moments, const Bases& bases, double offset, double stop);
  double one(int i, const Bases& bases, double offset, double stop) const;

  void delay(int b, double delta);
  void shift(int id, double delta);
  void later(int id, double delta);
  void repose(int b, double from);
  void asKnot(bool on, int id, double birth, double span);
  void follow(int b, double delta);
  int subtreeEnd(int b) const;
  int cut(int b);
  int nearest(double g) const;

  TreeShape& shape_;
  std::vector<double> jitter_;
  TreeRandom& random_;
  double k_;

  // Working leaves: the skeleton's candidates first (by their index), then
  // the extra leaves; the lists hold their numbers.
  std::vector<Leaf> cand_;
  std::vector<double> target_;
  std::vector<double> startTilt_;
  std::vector<char> knot_;
  std::vector<int> tipList_;
  std::vector<int> otherList_;

  std::vector<Sample> samples_;
  std::vector<Pose> poses_;
  std::vector<double> threshold_;
  std::vector<std::vector<Spot>> seedSpots_;
  std::vector<int> wood_;
  std::vector<int> subtreeEnds_;
  std::array<bool, kSamples> checkpoint_{};
  std::vector<double> snapshot_;     // births at the end of the first-leaf schedule
  std::vector<double> priorBirth_;   // per limb moved onto the schedule
  bool dirty_ = false;
  int lastWorst_ = 0;

  // Placed leaves in placing order, their spots per sample and one grid per
  // sample holding placed numbers.
  std::vector<int> placed_;
  std::vector<std::array<std::optional<Spot>, kSamples>> placedSpots_;
  std::vector<LeafGrid> grids_;
};

}  // namespace vamsu::app::tree
