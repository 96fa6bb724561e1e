/*
 * Draws a switch that reports a requested flip but doesn't change its own value, and a row that
 * pairs it with a title. A click or key press calls the callback with the opposite value; the
 * switch moves only once setOn() is called, through setValue() for a row.
 */
#include "app/ui/kit/Switch.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

Switch::Switch(bool on, std::function<void(bool)> onChanged, QWidget* parent)
    : KitWidget(parent), on_(on), onChanged_(std::move(onChanged)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  KitAccess::mark(this, KitAccess::Role::CheckBox, QString());
  KitAccess::setChecked(this, on_);
}

void Switch::setOn(bool on) {
  // setOn() never calls the callback, so an owner can set the value from inside it without a loop.
  if (on == on_) return;
  on_ = on;
  KitAccess::setChecked(this, on_);
  update();
}

void Switch::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF track(0, 0, width(), height());
  p.setBrush(on_ ? c.button : c.track);
  p.drawRoundedRect(track, height() / 2.0, height() / 2.0);
  const double d = height() - 4;
  p.setBrush(on_ ? c.onButton : c.surface);
  // At 44 by 26 the thumb is 22 across, its left edge at 2 when off and 20 when on.
  p.drawEllipse(QRectF(on_ ? width() - d - 2 : 2, 2, d, d));
}

void Switch::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the switch drops the flip.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChanged_) {
    onChanged_(!on_);
  }
}

void Switch::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onChanged_) {
    onChanged_(!on_);
    return;
  }
  KitWidget::keyPressEvent(event);
}

SwitchRow::SwitchRow(const QString& title, bool on, std::function<void(bool)> onChanged, QWidget* parent)
    : KitWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  title_ = new KitLabel(title, [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 0, this);
  row->addWidget(title_, 1, Qt::AlignVCenter);
  switch_ = new Switch(on, std::move(onChanged), this);
  switch_->setAccessibleName(title);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  // The base constructor can't reach this override, so the first minimum height is set here.
  themeChanged();
}

void SwitchRow::setValue(bool on) { switch_->setOn(on); }

void SwitchRow::themeChanged() {
  setMinimumHeight(static_cast<int>(ThemeX::m(this).of(44, 48)));
  KitWidget::themeChanged();
}

}  // namespace vamsu::app
