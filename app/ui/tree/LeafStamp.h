#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <vector>

class QPainter;

namespace vamsu::app::tree {

class TreeFrame;

// The leaf of one frame: its outline at the frame's leaf length, built once,
// and every leaf of the tree drawn from it under the leaf's own transform.
// The foliage and the seed leaves draw with it.
class LeafStamp {
 public:
  explicit LeafStamp(const TreeFrame& frame);

  // A leaf of `size` base lengths with its base at `at`, opening (`open` <
  // 1) and turned back by `bend` while it opens; `path` replaces the frame's
  // outline, `narrow` keeps an opening leaf from getting much wider than it
  // is long.
  void draw(QPointF at, double angle, double size, const QColor& colour, double open = 1, double bend = 0,
            const QPainterPath* path = nullptr, bool narrow = false);
  // The leaf's outline at this frame's leaf length, for the width `ratio`.
  // `largest` is the largest scale of the base leaf it is drawn at.
  QPainterPath outline(double ratio, double largest) const;
  const QPainterPath& path() const { return leafPath_; }

 private:
  double ribWidth() const { return std::max(0.045 * L_, 0.8); }

  QPainter& canvas_;
  QColor shade_;
  double L_;
  QPainterPath leafPath_;
  // The corners of leafPath_, for leaves filled without QPainter.
  std::vector<QPointF> leafCorners_;
  // The same outline for leaves at most the base size, within the same
  // tolerance with fewer corners.
  std::vector<QPointF> smallLeafCorners_;
  // The midrib's round-capped stroke as corners in the same coordinates.
  std::vector<QPointF> ribCorners_;
};

}  // namespace vamsu::app::tree
