#pragma once

#include <optional>
#include <vector>

#include "app/data/tree/shape/TreeShape.h"

// The growth film: a tree's whole life played as a short film, from a seed
// sinking into the soil to the tree standing at its present growth and age,
// with a camera that keeps the growing tree framed. Times are seconds of film
// time t, from 0 to the plan's `duration`.
namespace vamsu::app::tree {

class Life;

// An extra time-warp knot for young trees whose first twig is due early.
struct WarpKnot {
  double time = 0.0;
  double value = 0.0;
  double slopeIn = 0.0;
  double slopeMid = 0.0;
  double slopeOut = 0.0;
};

// The plan of one film for a shape, a growth and an age. All fields are set
// once, in this order, by the constructor.
class LifePlan {
 public:
  static constexpr int kSteps = 240;

  LifePlan(const TreeShape& shape, double g, double age);

  // Film length in seconds; the tree view multiplies it by 1000 and rounds to
  // time its growth animation.
  static double durationOf(double g, double age);
  static double seedSecondsOf(double g);

  // The film at progress x (0..1).
  Life at(double x) const;
  double timeOfGrowth(double x) const;
  double timeOfClock(double c) const;
  // The tree's height at a film moment, lowered while the sprout is hooked.
  double topOf(const Life& life, double height) const;
  double warp(double t) const;
  double unwarp(double x) const;
  WarpKnot makeKnot(double time, double value) const;

  const TreeShape* shape;
  double g = 0.0;
  double age = 0.0;
  double full = 0.0;
  double end = 0.0;
  double duration = 0.0;
  double young = 0.0;
  double stretch = 1.0;
  double slow = 1.0;
  double seedClock = 0.0;
  double growEnd = 0.0;
  double sprout = 0.0;
  double straightFrom = 0.0;
  double straightTo = 0.0;
  double openFrom = 0.0;
  double openTo = 0.0;
  double hookIn = 0.0;
  std::vector<double> leafStart;
  std::vector<double> elderStart;
  double goneAt = 0.0;
  double goneSpan = 0.0;
  std::vector<double> camera;  // natural log of the zoom at duration · k / 240
  std::optional<WarpKnot> knot;
};

// The film at one moment: its growth and age and the progress values the
// painter draws the seed, soil, seed leaves, leaves, blossoms and fruit from.
class Life {
 public:
  Life(const LifePlan& plan, double t);

  const LifePlan& plan() const { return *plan_; }
  double t() const { return t_; }
  double g() const { return g_; }
  double age() const { return age_; }

  double soil() const;
  double seedIn() const;
  double seed() const;
  double seedShown() const;
  double crack() const;
  double husk() const;
  double pulled() const;
  double hook() const;
  double closed() const;
  double seedLeafSize() const;
  double seedLeaves() const;
  double gone() const;
  double leaf(int i) const;
  double flower(int i) const;
  double soon(int i, double x) const;
  double open(double start, double seconds) const;
  // The camera's magnification at this moment, to a power.
  double zoom(const TreeShape& shape, double power) const;

 private:
  double opening() const;
  double oldSeedLeaves() const;

  const LifePlan* plan_;
  double t_;
  double g_ = 0.0;
  double age_ = 0.0;
};

// Curves of the film.
double tanhOf(double x);
double clockOf(double x);
double growthOfClock(double c);
double pace(double w);
double lifePaceAt(double x);
double youngOf(double g);

// The display curve: a tree state's growth to the growth it is drawn at.
double shown(double x);
double shownGrown(double x);
double shownYoungEnd();
double youngSlopeEnd();

}  // namespace vamsu::app::tree
