/*
 * Draws one icon with a painter built afresh from the icon, the colour and the current theme.
 * shown_ holds the painter last drawn, and the setters and theme changes ask for a repaint when a
 * new one differs from it.
 */
#include "app/ui/kit/AppIcon.h"

#include <QPainter>

#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

AppIcon::AppIcon(AppIcons icon, double size, QWidget* parent, KitColor color)
    : KitWidget(parent), icon_(icon), size_(size), color_(std::move(color)) {
  // Rounded up, so a size of 13.5 gets a box of 14.
  const int side = static_cast<int>(std::ceil(size_));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  shown_ = painter();
}

IconPainter AppIcon::painter() const {
  const AppColors& c = ThemeX::c(this);
  return IconPainter{icon_, color_ ? color_(c) : c.text};
}

void AppIcon::setIcon(AppIcons icon) {
  icon_ = icon;
  if (painter() != shown_) update();
}

void AppIcon::setColor(KitColor color) {
  color_ = std::move(color);
  if (painter() != shown_) update();
}

void AppIcon::themeChanged() {
  if (painter() != shown_) update();
}

QSize AppIcon::sizeHint() const { return size(); }

void AppIcon::paintEvent(QPaintEvent*) {
  shown_ = painter();
  QPainter p(this);
  shown_.paint(p, size_);
}

}  // namespace vamsu::app
