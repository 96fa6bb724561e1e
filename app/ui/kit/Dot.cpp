/*
 * Paints a circle whose colours are functions of the palette, not fixed values. They are evaluated
 * at each paint, so a dot follows the theme without storing a colour, and a border function can
 * decide to show nothing.
 */
#include "app/ui/kit/Dot.h"

#include <QPainter>

#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// The relative luminance of a colour, as the toolkit computes it.
double luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

Dot::Dot(KitColor color, double diameter, QWidget* parent, KitColor border)
    : KitWidget(parent), color_(std::move(color)), diameter_(diameter), border_(std::move(border)) {
  const int side = static_cast<int>(std::ceil(diameter_));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

Dot* Dot::general(double diameter, QWidget* parent) {
  auto* dot = new Dot(role(&AppColors::general), diameter, parent, [](const AppColors& c) {
    // A white page has luminance 1 and gets the `textSoft` border; a black one has 0 and gets
    // transparent, which paintEvent() treats as no border.
    return luminance(c.background) > 0.5 ? c.textSoft : QColor(Qt::transparent);
  });
  dot->general_ = true;
  return dot;
}

QSize Dot::sizeHint() const { return size(); }

void Dot::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(color_(c));
  const QColor border = border_ ? border_(c) : QColor(Qt::transparent);
  if (border.alpha() > 0) {
    p.setPen(QPen(border, 1));
    // Inset by half the pen: a diameter of 8 draws a path of 7 that still measures 8 outside.
    p.drawEllipse(QRectF(0.5, 0.5, diameter_ - 1, diameter_ - 1));
  } else {
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(0, 0, diameter_, diameter_));
  }
}

}  // namespace vamsu::app
