#pragma once

#include <QWidget>

#include "platform/time/TimerSource.h"

namespace vamsu::app {

// The turning ring that says "busy": 22 by 22, a stroke of 2, in the
// theme's button colour. It turns only while it is shown.
class ProgressRing : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 22;
  static constexpr double kStroke = 2;
  // One turn of the arc's growth and shrinking.
  static constexpr int kCycleMs = 1333;
  static constexpr int kFrameMs = 16;

  explicit ProgressRing(TimerSource& timers = TimerSource::system(), QWidget* parent = nullptr);
  ~ProgressRing() override;

  QSize sizeHint() const override { return {kSize, kSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void frame();
  void stop();

  TimerSource& timers_;
  TimerId timer_ = 0;
  int elapsedMs_ = 0;
};

}  // namespace vamsu::app
