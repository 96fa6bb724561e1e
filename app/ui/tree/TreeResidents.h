#pragma once

#include <QColor>
#include <QGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>

#include "app/ui/tree/TreeWood.h"

class QImage;
class QPainter;

namespace vamsu::app::tree {

class TreeFrame;

// The animals and lights of an old tree: the owl in the hole by night, the
// squirrel on a limb by day, the nest with its bird, and the fireflies of a
// late evening. The owl and the squirrel are drawn on the wood, below the
// leaves; the nest and the fireflies above them.
class TreeResidents {
 public:
  // `hole` and `trunk` are those of the frame's drawn wood.
  TreeResidents(const TreeFrame& frame, std::optional<HoleOf> hole, QPainterPath trunk);

  void drawOwlAndSquirrel();
  void drawNestAndFireflies();

  // The share of each resident in this frame (0 = not drawn).
  double owlShare() const;
  double squirrelShare() const;
  double nestShare() const;
  double fireflyShare() const;

 private:
  QColor furOf() const;
  void owl(const QRectF& r, double amount, double clock);
  void squirrel(int limb, std::optional<double> clock, double amount, const QPainterPath& trunk);
  void nest(QPointF tip, double amount, double fly, double clock, double facing);
  void fireflies(double height, double halfWidth, double amount, double clock);
  // The fireflies' glow painted once, or null where it is drawn directly.
  const QImage* glowSprite(const QGradientStops& stops, double outer);

  const TreeFrame& f_;
  QPainter& canvas_;
  std::optional<HoleOf> hole_;
  QPainterPath trunk_;
};

}  // namespace vamsu::app::tree
