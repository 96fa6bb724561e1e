#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitWheel;

// A time of day on two wheels, hours and minutes, 160 high. The minutes
// step by 5 when the time starts on a multiple of 5, else by 1; the
// choices are fixed when the wheel is made. Every change of either wheel
// reports the minutes of the day.
class ClockWheel : public KitWidget {
  Q_OBJECT

 public:
  ClockWheel(const QString& key, int minutes, std::function<void(int minutes)> onChanged, QWidget* parent = nullptr);

  KitWheel* hourWheel() const { return hourWheel_; }
  KitWheel* minuteWheel() const { return minuteWheel_; }
  const std::vector<int>& minuteChoices() const { return minutes_; }
  int value() const { return hour_ * 60 + minute_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int hour_;
  int minute_;
  std::vector<int> minutes_;
  KitWheel* hourWheel_;
  KitWheel* minuteWheel_;
  std::function<void(int)> onChanged_;
};

}  // namespace vamsu::app
