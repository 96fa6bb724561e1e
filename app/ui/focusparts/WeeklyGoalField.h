#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;
class KitWheel;

enum class GoalPicker { stepper, wheel };

// The text of a weekly goal in hours: "12 u", or the no-goal text.
QString goalLabel(std::optional<double> goal);

// An activity's weekly focus goal in whole hours, none up to 80: a stepper
// whose buttons repeat while held, or a wheel. It holds no goal of its own:
// it shows the value it is given (`setGoal`) and reports every change.
class WeeklyGoalField : public KitWidget {
  Q_OBJECT

 public:
  using Changed = std::function<void(std::optional<double> hours)>;
  static constexpr int kRepeatMs = 110;
  static constexpr int kLongPressMs = 500;

  WeeklyGoalField(std::optional<double> goal, Changed onChanged, GoalPicker picker, QWidget* parent = nullptr);
  ~WeeklyGoalField() override;

  void setGoal(std::optional<double> goal);
  std::optional<double> goal() const { return goal_; }
  KitWheel* wheel() const { return wheel_; }
  QWidget* minus() const { return minus_; }
  QWidget* plus() const { return plus_; }
  KitLabel* value() const { return value_; }
  bool can(int direction) const;
  bool repeating() const { return repeatTimer_ != 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A held button stops repeating when the field leaves the screen.
  void hideEvent(QHideEvent* event) override;

 private:
  void step(int direction);
  void startRepeat(int direction);
  void stopRepeat();
  void refresh();

  std::optional<double> goal_;
  Changed onChanged_;
  KitWheel* wheel_ = nullptr;
  QWidget* minus_ = nullptr;
  QWidget* plus_ = nullptr;
  KitLabel* value_ = nullptr;
  TimerSource* timers_ = nullptr;
  TimerId longPress_ = 0;
  TimerId repeatTimer_ = 0;
  int pressedDirection_ = 0;
  bool longPressed_ = false;
};

}  // namespace vamsu::app
