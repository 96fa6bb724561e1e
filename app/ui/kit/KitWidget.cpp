/*
 * Colours here are functions, resolved against the palette that is passed in when they are called.
 * `event` sends a palette, parent or layout width change to `themeChanged` before the base class
 * handles it.
 */
#include "app/ui/kit/KitWidget.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

KitColor role(QColor AppColors::*member) {
  return [member](const AppColors& c) { return c.*member; };
}

KitColor courseColor(int number) {
  return [number](const AppColors& c) { return c.course(number); };
}

KitColor fixedColor(const QColor& color) {
  return [color](const AppColors&) { return color; };
}

namespace KitX {

TimerSource& timers(const QWidget* context) {
  return StoreScope::timersOr(context);
}

Clock& clock(const QWidget* context) {
  return StoreScope::clockOr(context);
}

}  // namespace KitX

bool KitWidget::event(QEvent* event) {
  // A widget moved into another tree may find another look or width there.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
      event->type() == KitX::wideChange()) {
    themeChanged();
  }
  return QWidget::event(event);
}

// An override has to call this too, or the widget keeps its old size hint in the layout and its
// old picture.
void KitWidget::themeChanged() {
  updateGeometry();
  update();
}

}  // namespace vamsu::app
