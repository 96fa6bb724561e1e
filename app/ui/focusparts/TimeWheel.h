#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitWheel;

// The app's picker for a length of time: an hours wheel (0 to 12) and a
// looping minutes wheel (0 to 55 in fives) that never yield less than 5
// minutes together, or, given a range, one wheel of every whole minute in
// it. Numbers in the style of the big clock over a shared selection band,
// each wheel followed by its unit; every size follows from the item extent.
class TimeWheel : public KitWidget {
  Q_OBJECT

 public:
  struct Range {
    int lo = 0;
    int hi = 0;
  };
  using Changed = std::function<void(std::chrono::minutes)>;

  static constexpr int kGlideMs = 260;

  TimeWheel(std::chrono::seconds value, Changed onChanged, double extent = 52, std::optional<Range> only = std::nullopt,
            QWidget* parent = nullptr);

  // The countdown grid: the nearest multiple of 5 minutes, 5 to 775.
  static std::chrono::minutes clamp(std::chrono::seconds value);
  // The item a looping wheel of `count` items glides to for `target`: the
  // shorter way round from `current`, forwards on a tie.
  static int loopTarget(int current, int target, int count = 12);

  // The parent's value changed: the wheels glide to it; nothing is reported.
  void setValue(std::chrono::seconds value);

  int hours() const { return hours_; }
  int minutes() const { return minutes_; }
  std::chrono::minutes told() const { return told_; }
  KitWheel* hourWheel() const { return hourWheel_; }
  KitWheel* minuteWheel() const { return minuteWheel_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;

 private:
  int clampOnly(std::chrono::seconds value) const;
  void picked();
  void settled();
  void glide(KitWheel* wheel, int target, bool loop);
  void place();
  void announce();
  double columnWidth() const;
  double unitWidth(const QString& unit) const;

  std::optional<Range> only_;
  Changed onChanged_;
  double extent_;
  int hours_ = 0;
  int minutes_ = 0;
  std::chrono::minutes told_{0};
  int glides_ = 0;
  KitWheel* hourWheel_ = nullptr;
  KitWheel* minuteWheel_ = nullptr;
};

}  // namespace vamsu::app
