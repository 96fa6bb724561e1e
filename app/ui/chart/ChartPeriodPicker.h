#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/data/chart/StudyChartModel.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// The row of the five periods' short labels; the current one is semibold
// in the text colour, the others regular in the soft colour, and a change
// of period moves between the two over 160 ms.
class ChartPeriodPicker : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kStyleMs = 160;

  ChartPeriodPicker(ChartPeriod period, std::function<void(ChartPeriod)> onChanged, QWidget* parent = nullptr);
  ~ChartPeriodPicker() override;

  ChartPeriod period() const { return period_; }
  // The owner's new period (after `onChanged`, or from elsewhere).
  void setPeriod(ChartPeriod period);
  // How far each item is drawn as the current one (0 to 1).
  double emphasis(ChartPeriod period) const;

 private:
  class Item;
  void choose(ChartPeriod period);
  ChartPeriod period_;
  std::function<void(ChartPeriod)> onChanged_;
  std::vector<Item*> items_;
};

}  // namespace vamsu::app
