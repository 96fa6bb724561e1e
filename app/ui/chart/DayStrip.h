#pragma once

#include <QColor>
#include <QString>

#include <vector>

#include "app/data/focusmodel/DayShape.h"
#include "app/ui/kit/KitWidget.h"

class QPainter;
class QRectF;

namespace vamsu::app {

// A horizontal gradient through its colours, each pure at the middle of its
// own equal slice and flat in the outer half-slices.
struct StripPainter {
  std::vector<QColor> colors;
  bool operator==(const StripPainter&) const = default;
  void paint(QPainter& painter, const QRectF& box) const;
};

// The 24 hours of a course's day shape as a thin band in the course colour,
// with the word for the part of the day with the most focus after it. One
// accessibility node with the given label.
class DayStrip : public KitWidget {
  Q_OBJECT

 public:
  DayStrip(const DayShape& shape, KitColor color, const QString& label, QWidget* parent = nullptr);

  void setShape(const DayShape& shape, const QString& label);
  // The 24 hour colours over the palette's track.
  static std::vector<QColor> hourColors(const DayShape& shape, const QColor& course, const QColor& track);
  const StripPainter& strip() const { return strip_; }
  QString word() const;
  QRectF band() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void refresh();
  DayShape shape_;
  KitColor color_;
  StripPainter strip_;
  class KitLabel* word_;
};

}  // namespace vamsu::app
