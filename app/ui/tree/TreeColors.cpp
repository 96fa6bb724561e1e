#include "app/ui/tree/TreeColors.h"

#include <algorithm>

#include "app/ui/theme/AppColors.h"

namespace vamsu::app::tree {

Rgba rgbaOf(const QColor& colour) {
  return {colour.alphaF(), colour.redF(), colour.greenF(), colour.blueF()};
}

QColor qcolorOf(const Rgba& c) {
  const auto unit = [](double v) { return static_cast<float>(v < 0 ? 0 : v > 1 ? 1 : v); };
  return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

QColor mix(const QColor& a, const QColor& b, double t) { return qcolorOf(lerp(rgbaOf(a), rgbaOf(b), t)); }

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

QColor faded(QColor c, double k) { return withAlpha(c, c.alphaF() * k); }

TreePalette treePaletteOf(const AppColors& c) {
  return {rgbaOf(c.background), rgbaOf(c.surface), rgbaOf(c.line),   rgbaOf(c.text),  rgbaOf(c.textSecondary),
          rgbaOf(c.textSoft),   rgbaOf(c.warn),    rgbaOf(c.good),   rgbaOf(c.accent)};
}

}  // namespace vamsu::app::tree
