#pragma once

#include <QColor>

#include <optional>
#include <vector>

#include "app/data/chart/StudyChartModel.h"

class QPainter;
class QSizeF;

namespace vamsu::app {

// What the study-time chart paints: its steps, the value at the top of the
// scale (minutes), the trend line's and the hour lines' colours and the
// picked step. Compared by value, so an unchanged chart is not repainted.
struct StudyChartPainter {
  std::vector<ChartStep> steps;
  double top = 60;
  QColor lineColor;
  QColor gridColor;
  std::optional<int> selected;

  bool operator==(const StudyChartPainter&) const = default;

  // Hour lines, stacked bars and the trend into a box of `size` at the
  // painter's origin; nothing at all without steps. Steps wholly outside
  // the box are skipped.
  void paint(QPainter& painter, const QSizeF& size) const;

  // Where a value in minutes sits in a box `height` high.
  static double yOf(double minutes, double top, double height);
  // The inner space on each side of a bar in a slot `width` wide.
  static double insetOf(double width);
};

}  // namespace vamsu::app
