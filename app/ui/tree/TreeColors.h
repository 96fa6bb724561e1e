#pragma once

#include <QColor>

#include "app/data/tree/scene/Tones.h"

namespace vamsu::app {
struct AppColors;
}

namespace vamsu::app::tree {

// The painters' palette roles from the app's palette, each taken by value:
// its accent is the app's warn colour and its ochre the app's accent.
TreePalette treePaletteOf(const AppColors& colors);
Rgba rgbaOf(const QColor& colour);
// Stored as 16-bit channels, the only rounding a blended colour sees.
QColor qcolorOf(const Rgba& colour);

// The painters' blends: `t` of the way from `a` to `b`, in those channels.
QColor mix(const QColor& a, const QColor& b, double t);
QColor withAlpha(QColor colour, double alpha);   // alpha clamped to 0..1
QColor faded(QColor colour, double k);           // its own alpha times k

}  // namespace vamsu::app::tree
