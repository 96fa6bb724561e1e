#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace vamsu::app::tree {

class TreeFrame;

// The hole in an old trunk, where the owl looks out.
struct HoleOf {
  QRectF rect;
  double rim = 0;
};

// The wood of one frame: every branch, then on an old tree the foot (roots,
// creeping lines, moss, bark lines), the hole, the knots and the stubs. What
// the residents need of it (the hole, the trunk's outline) it keeps once
// drawn.
class TreeWood {
 public:
  explicit TreeWood(const TreeFrame& frame);

  void draw();

  // The hole of an old trunk, once the wood is drawn.
  const std::optional<HoleOf>& hole() const { return hole_; }
  // The trunk's outline, once the wood is drawn.
  const QPainterPath& trunk() const { return trunk_; }

 private:
  std::optional<HoleOf> foot(const std::vector<QPointF>& right, const std::vector<QPointF>& left);
  void drawHole(const HoleOf& h);
  void knots();
  void stubs();

  const TreeFrame& f_;
  QPainter& canvas_;
  std::optional<HoleOf> hole_;
  QPainterPath trunk_;
};

}  // namespace vamsu::app::tree
