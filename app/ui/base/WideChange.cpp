#include "app/ui/base/WideChange.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vamsu::app::KitX {

QEvent::Type wideChange() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void announceWidth(QWidget* root) {
  // A widget may rebuild its children when told (course pills do), so the
  // ones it deleted on the way are passed over.
  std::vector<QPointer<QWidget>> widgets;
  for (QWidget* w : root->findChildren<QWidget*>()) widgets.emplace_back(w);
  for (const QPointer<QWidget>& w : widgets) {
    if (!w) continue;
    QEvent event(wideChange());
    QCoreApplication::sendEvent(w, &event);
  }
}

}  // namespace vamsu::app::KitX
