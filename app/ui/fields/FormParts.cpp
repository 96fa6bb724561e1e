#include "app/ui/fields/FormParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

Labeled::Labeled(const QString& label, QWidget* child, QWidget* parent) : KitWidget(parent), child_(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new KitLabel(label, [](const QWidget* w) { return ThemeX::t(w).labelMedium; }, 1, this), 0,
                    Qt::AlignLeft);
  layout->addWidget(child);
}

Switch::Switch(bool on, std::function<void(bool)> onChanged, QWidget* parent)
    : KitWidget(parent), on_(on), onChanged_(std::move(onChanged)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  KitAccess::mark(this, KitAccess::Role::CheckBox, QString());
  KitAccess::setChecked(this, on_);
}

void Switch::setOn(bool on) {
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
  p.drawEllipse(QRectF(on_ ? width() - d - 2 : 2, 2, d, d));
}

void Switch::mouseReleaseEvent(QMouseEvent* event) {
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

Toggle::Toggle(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : KitWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* text = new KitLabel(label, [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 1, this);
  // Two lines above a text scale of 1.3, as a row's title; cut beyond them.
  text->setMaxLines([](const QWidget* w) { return KitText::titleLines(ThemeX::textScale(w)); });
  row->addWidget(text, 1);
  switch_ = new Switch(value, std::move(onChanged), this);
  switch_->setAccessibleName(label);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  // As narrow as it is, and narrower where the row has less room.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void Toggle::setValue(bool value) { switch_->setOn(value); }

}  // namespace vamsu::app
