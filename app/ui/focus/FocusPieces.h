#pragma once

#include <QPointer>
#include <QWidget>

namespace vamsu::app {

// Puts `piece` in `slot` as a child of `area` and lets the piece it replaces
// go; false when the slot holds it already. The focus frames keep their
// pieces this way and lay out again after a change.
inline bool adoptPiece(QPointer<QWidget>& slot, QWidget* piece, QWidget* area) {
  if (slot == piece) return false;
  if (slot) slot->deleteLater();
  slot = piece;
  if (piece) {
    piece->setParent(area);
    piece->show();
  }
  return true;
}

}  // namespace vamsu::app
