#pragma once

#include <QPointer>
#include <QWidget>

namespace vamsu::app {

// Puts `child` in `slot` as a child of `area` and lets the child it replaces
// go; false when the slot holds it already. The focus frames keep the
// widgets of their places this way and lay out again after a change. The
// child replaced is hidden at once: until it is deleted, a frame would draw
// it under the new one.
inline bool adoptChild(QPointer<QWidget>& slot, QWidget* child, QWidget* area) {
  if (slot == child) return false;
  if (slot) {
    slot->hide();
    slot->deleteLater();
  }
  slot = child;
  if (child) {
    child->setParent(area);
    child->show();
  }
  return true;
}

}  // namespace vamsu::app
