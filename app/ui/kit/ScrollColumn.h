#pragma once

#include <QScrollArea>

namespace vamsu::app {

// A column of a sheet or dialog that scrolls: it asks for the whole height
// of its column at its width, and when its route has less room it shrinks
// and scrolls, so a long text at a large text scale is never cut. When what
// the column holds changes (a row added or hidden, a wheel opened), it asks
// its container again for the column's new height.
class ScrollColumn : public QScrollArea {
  Q_OBJECT

 public:
  explicit ScrollColumn(QWidget* column, QWidget* parent = nullptr);

  // The column's height at a width.
  int preferredHeight(int width) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, 0}; }

  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vamsu::app
