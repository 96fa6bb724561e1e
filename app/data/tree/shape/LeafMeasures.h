#pragma once

#include <array>
#include <vector>

#include "app/data/tree/shape/TreeMath.h"

// How much two leaves overlap on a posed tree. Leaves are lens-shaped blades:
// half a length along their direction and half a length times the shape's
// width ratio k across it. Leaf placement and elder thinning both decide with
// these measures which leaves a tree keeps.
namespace vamsu::app::tree {

// A leaf in a pose: centre, direction and length. Its base is
// centre − (cos, sin)(angle) × length/2.
struct Footprint {
  Point centre;
  double angle = 0.0;
  double length = 0.0;
};

// A footprint prepared for repeated tests.
struct Spot {
  double x = 0.0;
  double y = 0.0;
  double cos = 1.0;
  double sin = 0.0;
  double size = 0.0;

  Spot() = default;
  explicit Spot(const Footprint& f)
      : x(f.centre.x), y(f.centre.y), cos(std::cos(f.angle)), sin(std::sin(f.angle)), size(f.length) {}
};

// Below 1 the point lies inside the leaf's ellipse; exactly 1 at its tip and
// at half its width to the side.
double onLeaf(Point point, const Footprint& leaf, double k);

// How much of the smaller leaf lies on the larger, 0..1 (for equal sizes `a`
// is sampled and measured against `b`). `small` lets a tiny leaf count by its
// centre alone.
double cover(const Spot& a, const Spot& b, bool small, double k);

// Room between two leaves for an overlap share x: 9 when they are too far
// apart to touch, else (1 − cover) ÷ (1 − x); below 1 they overlap by more
// than x allows.
double gap(const Spot& a, const Spot& b, double x, double k);

// A symmetric, size-aware distance: leaves of unequal size count as closer.
double apart(Point c1, double a1, double s1, Point c2, double a2, double s2, double k);

// A coarse grid of 21 columns by 22 rows of one leaf length each, holding the
// numbers of the leaves registered in it.
class LeafGrid {
 public:
  static constexpr int kCells = 462;

  explicit LeafGrid(double leafLen) : leafLen_(leafLen), cells_(kCells) {}

  static int cellOf(Point p, double leafLen);
  // The 3 × 3 cells around a point, columns outer and rows inner, each clamped
  // like the point's own: at the border a cell can appear more than once.
  static std::array<int, 9> neighbourhood(Point p, double leafLen);

  void add(Point p, int number) { cells_[cellOf(p, leafLen_)].push_back(number); }
  std::array<int, 9> around(Point p) const { return neighbourhood(p, leafLen_); }
  const std::vector<int>& cell(int index) const { return cells_[index]; }

 private:
  double leafLen_;
  std::vector<std::vector<int>> cells_;
};

}  // namespace vamsu::app::tree
