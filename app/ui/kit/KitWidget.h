#pragma once

#include <QColor>
#include <QEvent>
#include <QWidget>

#include <functional>

#include "app/ui/base/WideChange.h"
#include "app/ui/kit/KitAnimation.h"
#include "platform/time/TimerSource.h"

namespace vamsu {
class Clock;
}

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
// The clock of that store, else the system's: what moves on screen reads
// its time here (`ClockRun`).
Clock& clock(const QWidget* context);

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

}  // namespace vamsu::app
