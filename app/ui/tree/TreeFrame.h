#pragma once

// One frame of the tree painter: the values every drawing step of a frame
// shares, computed once and dropped afterwards, and the geometry that maps
// the posed shape to pixels. The steps themselves (wood, foliage, fruit,
// seed, residents) are classes of their own that read a set-up frame.
// Private to the painter's sources.

#include <QColor>
#include <QPointF>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/tree/scene/Look.h"
#include "app/data/tree/scene/Sky.h"
#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/tree/TreeColors.h"
#include "app/ui/tree/TreePainter.h"

class QPainter;

namespace vamsu::app::tree {

// Small measures the steps share.
inline constexpr double kDegrees = 180 / kPi;
inline double lengthOf(QPointF d) { return std::sqrt(d.x() * d.x() + d.y() * d.y()); }
inline double luminanceOf(const QColor& c) { return rgbaOf(c).luminance(); }

struct TreeScene {
  TreeState state;
  Look look;
  Look target;
  double side = 0;
  double ease = 1;
  double progress = 1;
  std::optional<Look> from;
  std::optional<double> firstStage;
  double rise = 1;
  bool soil = false;
};

class TreeFrame {
 public:
  TreeFrame(const TreePainter::Params& p, QPainter& canvas, QPointF origin, const TreeScene& scene);
  // The empty-plot mound and the soil, then every shared frame value; false
  // when the plot is wholly empty and nothing more is drawn.
  bool setUp();

  // Colours.
  QColor soilColor() const;
  QColor bg(double a) const;
  QColor opaqueBg() const;

  // Geometry.
  Point at(int i, double t) const;
  QPointF px(int i, double t) const;
  QPointF toPx(Point p) const { return {origin.x() + p.x * s, origin.y() - p.y * s}; }
  double widthAt(int i, double t) const;
  double woodWidth(int i, double t) const;  // without child factor or floor
  // How far a feature of old age that comes at `threshold` is shown.
  double appear(double threshold) const;

 private:
  void mound(double a, double b);

 public:
  // Inputs.
  const TreePainter::Params& p;
  QPainter& canvas;
  QPointF origin;
  TreeScene sc;
  const TreeShape& shape;

  // Frame values.
  double m = 0;  // mound unit
  std::shared_ptr<const LifePlan> plan;
  std::optional<Life> film;
  double k = 1;  // first-minute zoom
  double g = 0, A = 0, z = 1, s = 0, L = 0, v = 0;
  double w = 0, G = 0;  // the wind of the wood
  double clock = 0;
  std::vector<double> r, sway, q, floor;
  // The cosine and sine of each branch's sway: every point on the wood turns
  // by them, several thousand times a frame.
  std::vector<double> swayCos, swaySin;
  std::vector<Point> base;
  std::shared_ptr<const std::vector<Bone>> bones;
  double hookAngle = 0, hookDir = 1, hookT = 0, hookH = 0;
  SkyPair sky;
  double seedLift = 0, seedSeen = 1;
};

}  // namespace vamsu::app::tree
