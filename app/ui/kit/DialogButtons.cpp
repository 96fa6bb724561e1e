/*
 * Places a dialog's buttons by hand, without a QLayout. One routine both measures the height for a
 * width and, when asked, sets the geometry, so the two can't drift apart. Adding a button only
 * asks for a new size; placing happens on a resize, a layout request or a theme change.
 */
#include "app/ui/kit/DialogButtons.h"

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>

namespace vamsu::app {

DialogButtons::DialogButtons(QMargins margins, int spacing, QWidget* parent)
    : KitWidget(parent), margins_(margins), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void DialogButtons::add(QWidget* button) {
  button->setParent(this);
  buttons_.push_back(button);
  updateGeometry();
}

QSize DialogButtons::sizeHint() const {
  const int width = margins_.left() + margins_.right() + rowWidth();
  // Before the widget has been given a size its own width means nothing, so the height is then
  // worked out for the natural row.
  return {width, heightForWidth(testAttribute(Qt::WA_Resized) ? this->width() : width)};
}

int DialogButtons::rowWidth() const {
  int row = 0;
  for (const QWidget* b : buttons_) row += b->sizeHint().width();
  if (!buttons_.empty()) row += spacing_ * static_cast<int>(buttons_.size() - 1);
  return row;
}

int DialogButtons::arrange(int width, bool place) const {
  const int room = std::max(0, width - margins_.left() - margins_.right());
  const int row = rowWidth();
  const bool side = row <= room;
  int tallest = 0;
  for (const QWidget* b : buttons_) tallest = std::max(tallest, b->sizeHint().height());
  // Buttons of 100 and 120 with spacing 8 need 228: in a room of 300 they start 72 in from the
  // left margin, in a room of 200 they stack.
  int x = margins_.left() + room - (side ? row : 0);
  int y = margins_.top();
  for (QWidget* b : buttons_) {
    const QSize hint = b->sizeHint();
    const int w = std::min(hint.width(), room);
    if (side) {
      if (place) b->setGeometry(x, y + (tallest - hint.height()) / 2, w, hint.height());
      x += w + spacing_;
    } else {
      // Stacked, a label longer than the row takes another line.
      const int h = b->hasHeightForWidth() ? std::max(hint.height(), b->heightForWidth(w)) : hint.height();
      if (place) b->setGeometry(margins_.left() + room - w, y, w, h);
      y += h;
    }
  }
  return (side ? y + tallest : y) + margins_.bottom();
}

bool DialogButtons::event(QEvent* event) {
  // A button whose label changed asks again.
  if (event->type() == QEvent::LayoutRequest) {
    arrange(width(), true);
    updateGeometry();
  }
  return KitWidget::event(event);
}

void DialogButtons::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  arrange(width(), true);
  // Asks for another height only when the new width changed it, for example by stacking the
  // buttons; otherwise each resize would request the next.
  if (heightForWidth(width()) != height()) updateGeometry();
}

void DialogButtons::themeChanged() {
  KitWidget::themeChanged();
  arrange(width(), true);
}

}  // namespace vamsu::app
