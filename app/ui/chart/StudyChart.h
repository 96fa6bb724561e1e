#pragma once

#include <QPointF>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/chart/StudyChartModel.h"
#include "app/ui/chart/StudyChartPainter.h"
#include "app/ui/kit/KitWidget.h"

class QNativeGestureEvent;
class QTouchEvent;

namespace vamsu::app {

class ChartBubble;

// The interactive study-time chart: stacked bars of a day series, a bubble
// for the bar under the pointer or tapped, and, when zoomable, a pinch (two
// fingers or the touchpad) to zoom in on days and a drag to pan.
class StudyChart : public KitWidget {
  Q_OBJECT

 public:
  using OnView = std::function<void(const ChartView&)>;

  StudyChart(std::vector<ChartDay> days, double height, bool legend, bool zoomable, OnView onView = {},
             QWidget* parent = nullptr);

  // The chart's view of a series (the model's, under the name screens use).
  static ChartView view(std::span<const ChartDay> days, std::optional<QDate> from = std::nullopt,
                        std::optional<QDate> to = std::nullopt, bool zoomed = false) {
    return chartViewOf(days, from, to, zoomed);
  }

  // New days; another length or first day resets zoom, pan and pick.
  void setDays(std::vector<ChartDay> days);
  const std::vector<ChartDay>& days() const { return days_; }

  std::optional<int> picked() const { return picked_; }
  double zoomLevel() const { return zoomLevel_; }
  double panOffset() const { return panOffset_; }
  const std::vector<ChartStep>& steps() const { return painter_.steps; }
  const StudyChartPainter& painterInput() const { return painter_; }
  // The bubble of the picked step (over the window), its first line and
  // its legend lines.
  QWidget* bubble() const;
  QString bubbleTitle() const;
  QStringList bubbleLegend() const;
  // Drawn over the chart's own paint (the course chart's fade).
  void setFade(double opacity);

  // The scale gesture as the pointer events feed it: a start with the
  // focal point (chart coordinates) and the pointers down, then updates.
  void scaleStart(QPointF focal, int pointers);
  void scaleUpdate(QPointF focal, int pointers, double scale);
  void zoomTo(double zoom, double offset);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void themeChanged() override;

 private:
  std::vector<ChartDay> shown() const;
  void refresh();
  void pick(QPointF position, bool toggle);
  void setPicked(std::optional<int> picked);
  void placeBubble();
  void report();
  void touch(QTouchEvent* event);
  void nativeGesture(QNativeGestureEvent* event);

  std::vector<ChartDay> days_;
  double height_;
  bool legend_;
  bool zoomable_;
  OnView onView_;
  StudyChartPainter painter_;
  ChartView view_;
  std::optional<int> picked_;
  double zoomLevel_ = 1;
  double panOffset_ = 0;
  double startLevel_ = 1;
  double startPan_ = 0;
  QPointF startFocal_;
  int pointers_ = 0;
  double width_ = 0;
  double fade_ = 1;
  // A mouse drag that pans the zoomed chart.
  std::optional<double> dragX_;
  double nativeScale_ = 1;
  double startSpread_ = 0;
  ChartBubble* bubble_;
};

}  // namespace vamsu::app
