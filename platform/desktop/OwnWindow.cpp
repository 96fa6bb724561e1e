/*
 * Picks the own app's window from Qt's visible, unminimised top-level windows, preferring a
 * QMainWindow and falling back to the first other one, then raises and activates it.
 */
#include "platform/desktop/OwnWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace vamsu {

QWidget* ownMainWindow() {
  QWidget* best = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isMinimized() || w->windowType() != Qt::Window) continue;
    if (qobject_cast<QMainWindow*>(w)) return w;
    if (!best) best = w;
  }
  return best;
}

void raiseOwnMainWindow() {
  if (QWidget* w = ownMainWindow()) {
    w->raise();
    w->activateWindow();
  }
}

}  // namespace vamsu
