#pragma once

#include <QPointF>

#include <optional>

class QPainter;

namespace vamsu::app::tree {

class LeafStamp;
class TreeFrame;

// The seed leaves of a young tree and, in a growth film, the seed: it sinks
// into the soil, cracks, and rides up on the tip of the first seed leaf
// until its husk falls off.
class TreeSeed {
 public:
  TreeSeed(const TreeFrame& frame, LeafStamp& stamp);

  void draw();

 private:
  // Where the first seed leaf's tip is, for the seed that rides on it.
  void noteTip(QPointF at, double angle, double size, double open, double bend);
  void seed(std::optional<QPointF> tip, double visibility, double tipAngle, double lift);

  const TreeFrame& f_;
  QPainter& canvas_;
  LeafStamp& stamp_;
  std::optional<QPointF> tip_;
  double tipAngle_ = 0;
};

}  // namespace vamsu::app::tree
