#pragma once

#include <QColor>
#include <QEvent>
#include <QWidget>

#include <functional>

#include "app/ui/base/WideChange.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

struct AppColors;

// A colour of the kit named by its place in the palette, read when the
// element paints: `role(&AppColors::accent)`, `courseColor(3)`.
using KitColor = std::function<QColor(const AppColors& colors)>;
KitColor role(QColor AppColors::*member);
KitColor courseColor(int number);
KitColor fixedColor(const QColor& color);

namespace KitX {

// The timers of the store the widget is under (injected, so tests step
// animations), else the system's.
TimerSource& timers(const QWidget* context);

// `wideChange` and `announceWidth` come with the frame that sends them
// (app/ui/base/WideChange.h).

}  // namespace KitX

// A kit widget: it reads the theme when it lays out and paints, and on a
// change of look or of layout width it lays out and repaints again
// (`themeChanged`). It keeps no palette of its own.
class KitWidget : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

 protected:
  bool event(QEvent* event) override;
  // A new look or layout width reached the widget.
  virtual void themeChanged();
};

// A value animated linearly on the widget's injected timers, a frame every
// 16 ms; `changed` runs after each step.
class KitAnimation {
 public:
  KitAnimation(QWidget* owner, int durationMs, double value, std::function<void()> changed);
  ~KitAnimation();
  KitAnimation(const KitAnimation&) = delete;
  KitAnimation& operator=(const KitAnimation&) = delete;

  double value() const { return value_; }
  double target() const { return to_; }
  bool running() const { return timer_ != 0; }
  void animateTo(double target);
  void jumpTo(double value);

 private:
  void frame();
  void stop();

  QWidget* owner_;
  int durationMs_;
  double value_;
  double from_ = 0;
  double to_;
  int elapsedMs_ = 0;
  TimerSource* timers_ = nullptr;
  TimerId timer_ = 0;
  std::function<void()> changed_;
};

}  // namespace vamsu::app
