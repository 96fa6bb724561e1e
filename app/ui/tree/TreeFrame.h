#pragma once

// One frame of the tree painter: the values every drawing step of `_tree`
// shares, computed once per frame and dropped afterwards. Private to the
// painter's sources.

#include <QColor>
#include <QGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/tree/scene/Look.h"
#include "app/data/tree/scene/Sky.h"
#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/tree/TreePainter.h"

class QImage;
class QPainter;

namespace vamsu::app::tree {

struct HoleOf {
  QRectF rect;
  double rim = 0;
};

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
  // The whole scene: set-up, then the drawing order.
  void draw();
  // The empty-plot mound and the soil, then every shared frame value; false
  // when the plot is wholly empty and nothing more is drawn.
  bool setUp();
  void paintScene();

  // The share of each resident in this frame (0 = not drawn).
  double owlShare() const;
  double squirrelShare() const;
  double nestShare() const;
  double fireflyShare() const;

  // The freshness of candidate leaves of these sizes, walked in order: each
  // lights up by what is left of `fresh`, capped at 0.35 of all sizes (at
  // least 3); the walk stops at the first leaf that gets nothing.
  static std::vector<double> freshShares(const std::vector<double>& sizes, double fresh);
  // The fruit spots of a look: (end, amount 0..1), one per week met.
  static std::vector<std::pair<int, double>> fruitSpots(const TreeShape& shape, double shown, double weeksMet,
                                                        double age);

  // Colours.
  QColor soilColor() const;
  QColor bg(double a) const;
  QColor opaqueBg() const;
  QColor furOf() const;

  // Geometry.
  Point at(int i, double t) const;
  QPointF px(int i, double t) const;
  QPointF toPx(Point p) const { return {origin.x() + p.x * s, origin.y() - p.y * s}; }
  double widthAt(int i, double t) const;
  double woodWidth(int i, double t) const;  // without child factor or floor
  double appear(double threshold) const;

  // Steps.
  void mound(double a, double b);
  void wood();
  void knots();
  void stubs();
  std::optional<HoleOf> foot(const std::vector<QPointF>& right, const std::vector<QPointF>& left);
  void hole(const HoleOf& h);
  void owl(const QRectF& r, double amount, double clock);
  void squirrel(int limb, std::optional<double> clock, double amount, const QPainterPath& trunk);
  void nest(QPointF tip, double amount, double fly, double clock, double facing);
  void fireflies(double height, double halfWidth, double amount, double clock);
  // The fireflies' glow painted once, or null where it is drawn directly.
  const QImage* glowSprite(const QGradientStops& stops, double outer);
  void seed(std::optional<QPointF> tip, double visibility, double tipAngle, double lift);

  // Foliage.
  void drawLeaf(QPointF base, double angle, double size, const QColor& colour, double open = 1, double bend = 0,
                const QPainterPath* path = nullptr, bool narrow = false);
  void noteTip(QPointF base, double angle, double size, double open, double bend);
  struct Placed {
    QPointF point;
    double angle;
  };
  Placed place(const Leaf& leaf) const;
  std::pair<double, double> shownOf(int i) const;
  std::map<int, double> freshAt(double growth, double fresh, const std::function<double(int)>* visible) const;
  void elderLeaves();
  void leaves();
  void fruitsOf(bool stems);
  void seedLeaves();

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
  double w = 0, G = 0;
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
  std::optional<HoleOf> holeRect;
  QPainterPath trunkPath;
  QPainterPath leafPath;
  // The corners of leafPath, for leaves filled without QPainter.
  std::vector<QPointF> leafCorners;
  // The same outline for leaves at most the base size, within the same
  // tolerance with fewer corners.
  std::vector<QPointF> smallLeafCorners;
  // The midrib's round-capped stroke as corners in the same coordinates.
  std::vector<QPointF> ribCorners;
  double ribWidth() const { return std::max(0.045 * L, 0.8); }
  // The leaf's outline at this frame's leaf length, for the width `ratio`.
  // `largest` is the largest scale of the base leaf it is drawn at.
  QPainterPath leafOutline(double ratio, double largest) const;
  std::optional<QPointF> tip;
  double tipAngle = 0;
  std::map<int, double> fresh;
};

}  // namespace vamsu::app::tree
