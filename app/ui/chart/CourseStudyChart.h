#pragma once

#include <QString>

#include <optional>

#include "app/data/chart/StudyChartModel.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;
class StudyChart;

// The study-time chart of one course, or of all courses, over a period or
// the default axis, with its first date (or the days in sight while zoomed)
// and its scale below. It follows the study rows and the courses; without a
// row to show it is an empty box.
class CourseStudyChart : public KitWidget {
  Q_OBJECT

 public:
  CourseStudyChart(std::optional<QString> courseId, std::optional<ChartPeriod> period, QWidget* parent = nullptr);
  ~CourseStudyChart() override;

  // Another period: a fresh chart that fades in over the old one.
  void setPeriod(std::optional<ChartPeriod> period);

  StudyChart* chart() const { return chart_; }
  KitLabel* rangeLabel() const { return range_; }
  KitLabel* scaleLabel() const { return scale_; }
  bool hasChart() const { return series_.any; }

  static constexpr int kFadeMs = 220;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void fill();
  void showLabels();
  void placeCharts();
  double chartHeight() const { return courseId_ ? 124 : 148; }
  int labelHeight() const;

  std::optional<QString> courseId_;
  std::optional<ChartPeriod> period_;
  DaySeries series_;
  std::optional<ChartView> view_;
  StudyChart* chart_ = nullptr;
  StudyChart* leaving_ = nullptr;
  KitLabel* range_;
  KitLabel* scale_;
  class KitAnimation* fade_ = nullptr;
};

}  // namespace vamsu::app
