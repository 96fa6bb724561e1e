#pragma once

class QPainter;
#include <QPointF>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace vamsu::app::tree {

class LeafStamp;
class TreeFrame;
struct Leaf;

// The leaves of one frame: the elder leaves of old age, then the young
// leaves with their fresh tips and, while the week is met, their blossoms.
// The leaves quiver faster and gust less than the wood.
class TreeFoliage {
 public:
  TreeFoliage(const TreeFrame& frame, LeafStamp& stamp);

  void drawElderLeaves();
  void drawLeaves();

  // How far young leaf i is shown and how far it is open, 0..1 each.
  std::pair<double, double> shownOf(int i) const;
  // The freshness of candidate leaves of these sizes, walked in order: each
  // lights up by what is left of `fresh`, capped at 0.35 of all sizes (at
  // least 3); the walk stops at the first leaf that gets nothing.
  static std::vector<double> freshShares(const std::vector<double>& sizes, double fresh);

 private:
  struct Placed {
    QPointF point;
    double angle;
  };
  Placed place(const Leaf& leaf) const;
  std::map<int, double> freshAt(double growth, double fresh, const std::function<double(int)>* visible) const;

  const TreeFrame& f_;
  QPainter& canvas_;
  LeafStamp& stamp_;
  // The wind of the leaves.
  double w_;
  double G_;
  std::map<int, double> fresh_;
};

}  // namespace vamsu::app::tree
