#pragma once

#include <vector>

#include "app/data/chart/StudyChartModel.h"
#include "app/data/chart/FigureTexts.h"
#include "app/ui/kit/KitWidget.h"

class QVBoxLayout;

namespace vamsu::app {

class ChartPeriodPicker;
class CourseStudyChart;
class FocusFigures;

namespace overview {

// The study-time chart of every activity over the chosen period (a month
// again after every change of tab), with the week's figures under it.
class FocusTimeCard : public KitWidget {
  Q_OBJECT

 public:
  FocusTimeCard(std::vector<Figure> figures, QWidget* parent = nullptr);

  void setFigures(std::vector<Figure> figures);
  ChartPeriod period() const { return period_; }
  // One up for every fresh chart a change of tab made.
  int restarts() const { return restarts_; }
  ChartPeriodPicker* picker() const { return picker_; }
  CourseStudyChart* chart() const { return chart_; }
  FocusFigures* figures() const { return figures_; }

 private:
  void choose(ChartPeriod period);
  void restart();

  ChartPeriod period_ = ChartPeriod::month;
  int restarts_ = 0;
  ChartPeriodPicker* picker_;
  QVBoxLayout* body_;
  CourseStudyChart* chart_ = nullptr;
  QWidget* figuresGap_;
  FocusFigures* figures_;
  QWidget* figuresEnd_;
};

}  // namespace overview
}  // namespace vamsu::app
