/*
 * Paints the study-time chart from the values in the struct, without keeping any state between
 * calls. paint() works from back to front: dashed hour lines, stacked bars, the trend line through
 * the step totals, and its dots. Heights go through yOf(), so lines, bars and trend share one
 * scale. The step's index ties a bar, its trend point and the selection together, so skipped steps
 * still count.
 */
#include "app/ui/chart/StudyChartPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vamsu::app {
namespace {

// Multiplies the colour's own alpha, so a part that is already translucent stays so in proportion.
QColor faded(QColor c, double opacity) {
  if (opacity < 1) c.setAlphaF(static_cast<float>(c.alphaF() * opacity));
  return c;
}

}  // namespace

// At height 200 and top 120, 0 minutes lie at 199, 60 at 101.5 and 120 at 4. StudyChart repeats
// this sum for its bubble and its hit test; keep them equal.
double StudyChartPainter::yOf(double minutes, double top, double height) {
  const double base = height - 1;
  if (top <= 0) return base;
  return base - minutes / top * (base - 4);
}

// A slot of 25 loses 4 on each side and leaves a bar of 17; at 3 or less the bars touch.
double StudyChartPainter::insetOf(double width) {
  if (width > 20) return 0.16 * width;
  if (width > 6) return 1.5;
  if (width > 3) return 0.5;
  return 0;
}

void StudyChartPainter::paint(QPainter& painter, const QSizeF& size) const {
  if (steps.empty()) return;
  const double w = size.width();
  const double h = size.height();
  painter.save();

  // Hour lines: dashes of 2 every 6, at most four lines.
  const int hours = static_cast<int>(std::floor(top / 60));
  // Ten hours give ceil(2.5) = 3, so lines at 3, 6 and 9.
  const int every = hours <= 4 ? 1 : static_cast<int>(std::ceil(hours / 4.0));
  // Without antialiasing a dash stays on whole pixels instead of blurring over two rows.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(gridColor, 1, Qt::SolidLine, Qt::FlatCap));
  std::vector<QLineF> dashes;
  for (int e = every; e <= hours; e += every) {
    const double y = yOf(e * 60.0, top, h);
    for (double x = 0; x < w; x += 6) dashes.emplace_back(x, y, std::min(x + 2, w), y);
  }
  if (!dashes.empty()) painter.drawLines(dashes.data(), static_cast<int>(dashes.size()));

  // Bars.
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  const bool picked = selected.has_value();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const ChartStep& step = steps[i];
    if (step.right <= 0 || step.left >= w) continue;
    const double slot = step.right - step.left;
    const double inset = insetOf(slot);
    const double x0 = step.left + inset;
    // A bar keeps a width of at least 1, however narrow its slot.
    const double x1 = std::max(x0 + 1, step.right - inset);
    const double opacity = picked && *selected != static_cast<int>(i) ? 0.35 : 1;
    // The minutes stacked so far; each part starts where the one before it ended.
    double s = 0;
    for (std::size_t k = 0; k < step.parts.size(); ++k) {
      const ChartPart& part = step.parts[k];
      const double yTop = yOf(s + part.minutes, top, h);
      const double yBottom = yOf(s, top, h);
      s += part.minutes;
      if (yBottom - yTop <= 0) continue;
      painter.setBrush(faded(QColor::fromRgba(part.color), opacity));
      const QRectF rect(x0, yTop, x1 - x0, yBottom - yTop);
      // The last part is the top of the stack. Bars under 4 wide stay square.
      if (k + 1 == step.parts.size() && x1 - x0 >= 4) {
        // Top corners rounded by 2, the bottom square.
        const double r = std::min({2.0, rect.height(), rect.width() / 2});
        QPainterPath path;
        path.moveTo(rect.left(), rect.bottom());
        path.lineTo(rect.left(), rect.top() + r);
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(rect.right(), rect.bottom());
        path.closeSubpath();
        painter.drawPath(path);
      } else {
        painter.drawRect(rect);
      }
    }
  }

  // Trend: separate segments with round caps look the same as one stroked
  // path in an opaque colour and cost a quarter as much.
  std::vector<QPointF> points;
  points.reserve(steps.size());
  // Points are made for steps out of sight too, because a segment may enter the box from one of
  // them.
  for (const ChartStep& step : steps) points.emplace_back((step.left + step.right) / 2, yOf(step.total(), top, h));
  std::vector<QLineF> segments;
  segments.reserve(points.size());
  for (std::size_t i = 1; i < points.size(); ++i) {
    const QPointF& a = points[i - 1];
    const QPointF& b = points[i];
    // The margin of 2 leaves room for the line's width and its round caps.
    if (std::max(a.x(), b.x()) < -2 || std::min(a.x(), b.x()) > w + 2) continue;
    segments.emplace_back(a, b);
  }
  if (!segments.empty()) {
    painter.setPen(QPen(lineColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(segments.data(), static_cast<int>(segments.size()));
  }

  painter.setPen(Qt::NoPen);
  painter.setBrush(lineColor);
  const auto dot = [&painter, w](const QPointF& p, double r) {
    if (p.x() + r < 0 || p.x() - r > w) return;
    painter.drawEllipse(p, r, r);
  };
  const double spacing =
      points.size() >= 2 ? (points.back().x() - points.front().x()) / static_cast<double>(points.size() - 1) : 0;
  // Below an average spacing of 9 the dots would run together; only the last and the picked point
  // get one then.
  if (spacing >= 9) {
    const double base = h - 1;
    for (const QPointF& p : points) {
      // A step without minutes lies on the base line and gets no small dot.
      if (p.y() < base) dot(p, 2.2);
    }
  }
  // There is a last point, since paint() returned early without steps.
  dot(points.back(), 3);
  if (picked && *selected >= 0 && *selected < static_cast<int>(points.size())) {
    dot(points[static_cast<std::size_t>(*selected)], 4.5);
  }
  painter.restore();
}

}  // namespace vamsu::app
