/*
 * Draws the logo variant that fits the widget's brightness, at a size worked out from a nominal
 * height. spec() picks the variant, and logoSize() feeds both the size hint and the painting.
 * StartLogo just lays out its child without margins.
 */
#include "app/ui/kit/BrandLogo.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

BrandLogo::BrandLogo(double height, QWidget* parent) : KitWidget(parent), height_(height) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  KitAccess::mark(this, KitAccess::Role::Image, QStringLiteral("TIRLU"));
}

double BrandLogo::heightFor(bool dark, double height) {
  if (dark) return height;
  // Each quotient is the wordmark's share of its frame's height. With shares of 0.5 dark and 0.4
  // light, a nominal 40 gives a light logo of 40 * 0.5 / 0.4 = 50, and the wordmark is 20 high in
  // both.
  const double darkScale = BrandLogoSpec::dark().wordmarkScale / BrandLogoSpec::dark().frame.height();
  const double lightScale = BrandLogoSpec::light().wordmarkScale / BrandLogoSpec::light().frame.height();
  return height * darkScale / lightScale;
}

const BrandLogoSpec& BrandLogo::spec() const {
  return ThemeX::brightness(this) == Brightness::Dark ? BrandLogoSpec::dark() : BrandLogoSpec::light();
}

QSizeF BrandLogo::logoSize() const {
  const BrandLogoSpec& s = spec();
  // The variant without a tile is the dark one.
  const double h = heightFor(!s.tile, height_);
  return QSizeF(s.frame.width() * h / s.frame.height(), h);
}

QSize BrandLogo::sizeHint() const {
  const QSizeF size = logoSize();
  return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void BrandLogo::themeChanged() {
  // The variants can differ in size, so a change of look fixes the size anew.
  setFixedSize(sizeHint());
  KitWidget::themeChanged();
}

void BrandLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  LogoPainter{spec()}.paint(p, QRectF(QPointF(0, 0), logoSize()));
}

StartLogo::StartLogo(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(child_);
}

}  // namespace vamsu::app
