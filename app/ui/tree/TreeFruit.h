#pragma once

#include <utility>
#include <vector>

class QPainter;

namespace vamsu::app::tree {

class TreeFrame;
class TreeShape;

// The fruit of one frame: a berry on a stem at a twig end for every week
// met, the last one partly grown. The stems are drawn below the leaves and
// the berries above them.
class TreeFruit {
 public:
  explicit TreeFruit(const TreeFrame& frame);

  void drawStems() { draw(true); }
  void drawBerries() { draw(false); }

  // The fruit spots of a look: (end, amount 0..1), one per week met.
  static std::vector<std::pair<int, double>> fruitSpots(const TreeShape& shape, double shown, double weeksMet,
                                                        double age);

 private:
  void draw(bool stems);

  const TreeFrame& f_;
  QPainter& canvas_;
};

}  // namespace vamsu::app::tree
