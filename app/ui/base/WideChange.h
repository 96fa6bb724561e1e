#pragma once

#include <QEvent>

class QWidget;

namespace vamsu::app::KitX {

// The event a page's frame sends down its tree when the window crosses the
// wide layout's edge (780), and the app's container when the text scale
// changes: sizes and text styles that depend on the layout change with it.
QEvent::Type wideChange();
// Sends `wideChange` to every widget below `root`.
void announceWidth(QWidget* root);

}  // namespace vamsu::app::KitX
