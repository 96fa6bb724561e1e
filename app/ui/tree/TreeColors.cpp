#include "app/ui/tree/TreeColors.h"

#include "app/ui/theme/AppColors.h"

namespace vamsu::app::tree {

Rgba rgbaOf(const QColor& colour) {
  return {colour.alphaF(), colour.redF(), colour.greenF(), colour.blueF()};
}

QColor qcolorOf(const Rgba& c) {
  const auto unit = [](double v) { return static_cast<float>(v < 0 ? 0 : v > 1 ? 1 : v); };
  return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

TreePalette treePaletteOf(const AppColors& c) {
  return {rgbaOf(c.background), rgbaOf(c.surface), rgbaOf(c.line),   rgbaOf(c.text),  rgbaOf(c.textSecondary),
          rgbaOf(c.textSoft),   rgbaOf(c.warn),    rgbaOf(c.good),   rgbaOf(c.accent)};
}

}  // namespace vamsu::app::tree
