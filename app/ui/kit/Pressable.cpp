/*
 * Wraps one child so that it takes clicks and fades while it is held down. A left press sets the
 * pressed state, which starts the fade, and the fade's callback, showOpacity, puts the current
 * value on the child as a graphics effect. A left release runs the tap action only after such a
 * press, while a right release inside runs the secondary action without one.
 */
#include "app/ui/kit/Pressable.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vamsu::app {

Pressable::Pressable(QWidget* child, std::function<void()> onTap, QWidget* parent,
                     std::function<void()> onSecondary)
    : KitWidget(parent),
      child_(child),
      onTap_(std::move(onTap)),
      onSecondary_(std::move(onSecondary)),
      fade_(this, kFadeMs, 1.0, [this] { showOpacity(); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(child_);
  setSizePolicy(child_->sizePolicy());
  followActions();
}

void Pressable::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  // A held press must end here once no action is left, because the release handler then ignores
  // the event and would not clear it.
  if (!tappable()) setPressed(false);
  followActions();
}

void Pressable::followActions() {
  if (tappable()) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
}

void Pressable::mousePressEvent(QMouseEvent* event) {
  if (!tappable()) {
    event->ignore();
    return;
  }
  event->accept();
  if (event->button() == Qt::LeftButton) setPressed(true);
}

void Pressable::mouseReleaseEvent(QMouseEvent* event) {
  if (!tappable()) {
    event->ignore();
    return;
  }
  event->accept();
  const bool inside = rect().contains(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    if (inside && onSecondary_) onSecondary_();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const bool wasPressed = pressed_;
  // A release outside the element cancels the tap.
  setPressed(false);
  if (wasPressed && inside && onTap_) {
    // The action may replace or delete this element.
    const auto tap = onTap_;
    tap();
  }
}

void Pressable::hideEvent(QHideEvent* event) {
  setPressed(false);
  // setPressed may just have started a fade back; the jump leaves no half-faded child for the next
  // show.
  fade_.jumpTo(1.0);
  KitWidget::hideEvent(event);
}

void Pressable::setPressed(bool pressed) {
  if (pressed == pressed_) return;
  pressed_ = pressed;
  fade_.animateTo(pressed ? kPressedOpacity : 1.0);
}

void Pressable::showOpacity() {
  const double opacity = fade_.value();
  if (opacity >= 1.0) {
    // Fully shown, the child paints straight onto the page again.
    if (child_->graphicsEffect()) child_->setGraphicsEffect(nullptr);
    return;
  }
  // The first step below 1.0 makes the effect, which the child then owns, and later steps reuse
  // it.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child_->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(child_);
    child_->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace vamsu::app
