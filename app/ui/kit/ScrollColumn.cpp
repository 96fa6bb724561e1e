#include "app/ui/kit/ScrollColumn.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

#include "app/ui/base/OverlayBar.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

ScrollColumn::ScrollColumn(QWidget* column, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(column);
  viewport()->setAutoFillBackground(false);
  overlayScrollBar(this);
  column->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int ScrollColumn::preferredHeight(int width) const {
  const QWidget* column = widget();
  if (column->layout() && column->layout()->hasHeightForWidth()) {
    return column->layout()->totalHeightForWidth(width);
  }
  return column->sizeHint().height();
}

bool ScrollColumn::eventFilter(QObject* watched, QEvent* event) {
  // The column sits in the viewport, which has no layout: its new height
  // would end there, and the sheet keep the height it opened with.
  if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
  return QScrollArea::eventFilter(watched, event);
}

QSize ScrollColumn::sizeHint() const { return {widget()->sizeHint().width(), preferredHeight(width())}; }

}  // namespace vamsu::app
