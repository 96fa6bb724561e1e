/*
 * Converts between Qt's colours and the Rgba values the tone rules work in, and fills the
 * painter's colours from the app palette. A blend goes out to Rgba, through lerp and back through
 * qcolorOf, which clamps the channels. colourWith combines these steps and leaves line and shade
 * out of the haze.
 */
#include "app/ui/tree/TreeColors.h"

#include <algorithm>

#include "app/ui/theme/AppColors.h"
#include "app/ui/tree/TreePainter.h"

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

void TreePainter::Params::colourWith(const AppColors& c, const QColor& course, double haze) {
  const TreePalette palette = treePaletteOf(c);
  const Rgba courseRgba = rgbaOf(course);
  // At haze 0 the colour passes through untouched, without a conversion.
  const auto hazed = [&](const QColor& x) { return haze > 0 ? tree::mix(x, c.background, haze) : x; };
  wood = hazed(qcolorOf(treeWood(palette)));
  ink = hazed(c.textSecondary);
  soft = hazed(c.textSoft);
  blossom = hazed(qcolorOf(blossomOf(courseRgba)));
  accent = hazed(c.warn);
  fruit = hazed(qcolorOf(treeFruit(courseRgba, palette)));
  line = c.line;
  shade = c.background;
  shade.setAlphaF(0.28f);
  // The course colour is hazed before the three leaf tones are derived from it, whereas blossom
  // and fruit are derived first and hazed afterwards.
  const TreeTones treeTone = treeTones(rgbaOf(hazed(course)), palette);
  tones = {qcolorOf(treeTone.base), qcolorOf(treeTone.darker), qcolorOf(treeTone.lighter)};
}

}  // namespace vamsu::app::tree
