#include "app/ui/base/PhoneFrame.h"

#include <QVBoxLayout>

#include <cmath>

#include "app/core/RunModes.h"
#include "app/ui/base/WideChange.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

PhoneFrame::PhoneFrame(QWidget* page, QWidget* parent)
    : QWidget(parent), page_(page), textScale_(startTextScale()) {
  // Every style read on the page takes the fixed scale.
  AppTheme::setTextScale(this, textScale_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(page_);
  applyInsets();
}

void PhoneFrame::setPage(QWidget* page) {
  if (page == page_) return;
  // The layout hands back the item that held the old page: ours to delete.
  delete layout()->replaceWidget(page_, page);
  delete page_;
  page_ = page;
}

QMargins PhoneFrame::safeInsets(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (const auto* frame = qobject_cast<const PhoneFrame*>(w)) return frame->insets_;
  }
  return {};
}

void PhoneFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyInsets();
  // The page may have been built for another width before the window
  // took its size: the first size is announced too.
  const bool wide = ThemeX::wide(this);
  if (!wide_ || *wide_ != wide) {
    wide_ = wide;
    KitX::announceWidth(this);
  }
}

void PhoneFrame::applyInsets() {
  int top = 0, bottom = 0;
  if (shotPath() && width() < 500) {
    const auto [t, b] = shotInsets();
    top = static_cast<int>(std::lround(t));
    bottom = static_cast<int>(std::lround(b));
  }
  const QMargins insets(0, top, 0, bottom);
  if (insets == insets_) return;
  insets_ = insets;
  // Pages lay out again with the new insets.
  if (wide_) KitX::announceWidth(this);
}

}  // namespace vamsu::app
