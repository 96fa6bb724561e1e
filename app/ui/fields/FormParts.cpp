#include "app/ui/fields/FormParts.h"

#include <QHBoxLayout>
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

Toggle::Toggle(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : KitWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* text = new KitLabel(label, [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 1, this);
  // Two lines above a text scale of 1.3, as a row's title; cut beyond them.
  text->setRowLines();
  row->addWidget(text, 1);
  switch_ = new Switch(value, std::move(onChanged), this);
  switch_->setAccessibleName(label);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  // As narrow as it is, and narrower where the row has less room.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void Toggle::setValue(bool value) { switch_->setOn(value); }

}  // namespace vamsu::app
