/*
 * Draws a focus ring through a painter built from the look and the current palette. The painter
 * last used is kept in `shown_`, and changes of look or theme are compared with it to skip
 * needless repaints. Text in the middle is drawn by the paint itself, while a child widget is
 * placed on resizes and layout requests.
 */
#include "app/ui/kit/FocusRing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

FocusRing::FocusRing(const FocusRingLook& look, QWidget* parent) : KitWidget(parent), look_(look) {
  const int side = static_cast<int>(std::ceil(look_.size));
  setFixedSize(side, side);
  shown_ = painter();
}

FocusRingPainter FocusRing::painter() const { return look_.painter(ThemeX::c(this)); }

void FocusRing::setLook(const FocusRingLook& look) {
  const bool resized = look.size != look_.size;
  look_ = look;
  if (resized) {
    const int side = static_cast<int>(std::ceil(look_.size));
    setFixedSize(side, side);
    update();
    return;
  }
  if (painter() != shown_) update();
}

void FocusRing::setChildText(const QString& text, KitLabel::Style style) {
  childText_ = text;
  childStyle_ = std::move(style);
  update();
}

void FocusRing::setChild(QWidget* child) {
  delete child_;
  child_ = child;
  // The ring owns its child: the former one is already deleted, and null leaves the middle empty.
  // A widget added to a visible parent stays hidden until shown.
  if (child_) {
    child_->setParent(this);
    placeChild();
    child_->show();
  }
}

QSize FocusRing::sizeHint() const { return size(); }

void FocusRing::themeChanged() {
  // The text takes its style from the theme too, so it needs a repaint even when the ring's
  // picture is the same.
  if (painter() != shown_ || !childText_.isEmpty()) update();
}

void FocusRing::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  placeChild();
}

bool FocusRing::event(QEvent* event) {
  // A child whose text changed asks for a new size: centre it again.
  if (event->type() == QEvent::LayoutRequest) placeChild();
  return KitWidget::event(event);
}

void FocusRing::placeChild() {
  if (!child_) return;
  const double pad = 0.12 * look_.size;
  const QSize hint = child_->sizeHint().boundedTo(QSize(static_cast<int>(look_.size - 2 * pad), height()));
  child_->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void FocusRing::paintEvent(QPaintEvent*) {
  shown_ = painter();
  QPainter p(this);
  shown_.paint(p, QRectF(rect()));
  if (childText_.isEmpty() || !childStyle_) return;
  const TextStyle style = childStyle_(this);
  const double natural = KitText::naturalWidth(childText_, style);
  const double room = look_.size * (1 - 2 * 0.12);
  // At size 100 the room is 76, so a text 152 wide is halved. The floor of 1.0 under the natural
  // width avoids dividing by zero for a text without width.
  const double scale = std::min({1.0, room / std::max(1.0, natural), look_.size / style.lineHeight()});
  const KitText::Block block = KitText::layout(childText_, style, natural + 1, 1);
  // The origin moves to the centre before scaling, so the text shrinks around the middle.
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(scale, scale);
  KitText::draw(p, QPointF(-(natural + 1) / 2, -block.height / 2), natural + 1, block, style, Qt::AlignHCenter,
                style.color.value_or(ThemeX::c(this).text));
}

}  // namespace vamsu::app
