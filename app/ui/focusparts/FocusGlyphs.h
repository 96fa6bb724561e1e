#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/AppIcons.h"

class QPainter;

namespace vamsu::app {

// The small marks of the focus faces that the icon set has no member for,
// drawn as our own vectors on a 24 grid: the timer, the radio waves of a
// touch, two arrows on a square path, clear, two rectangles and a check mark.
enum class FocusGlyph { timer, radioWaves, arrowsSquare, clear, twoRects, checkmark };

// Draws a glyph `size` across with its top left at the origin.
void paintFocusGlyph(QPainter& painter, FocusGlyph glyph, const QColor& color, double size);

// An icon on a focus face: a member of the icon set or one of the glyphs,
// its size, colour and opacity.
struct FocusIcon {
  std::optional<AppIcons> icon;
  std::optional<FocusGlyph> glyph;
  double size = 20;
  KitColor color;
  double opacity = 1;
  // Announced in place of the icon (the locked text of a lock).
  QString announce;

  static FocusIcon of(AppIcons icon, double size, KitColor color, double opacity = 1);
  static FocusIcon of(FocusGlyph glyph, double size, KitColor color, double opacity = 1);
  // Draws the icon with its top left at the origin, `scale` times its size.
  void paint(QPainter& painter, const AppColors& colors, double scale = 1) const;
  // Same mark, size and opacity (colours are functions and compare by role
  // only through the caller's repaint on a change of look).
  bool sameAs(const FocusIcon& other) const;
};

}  // namespace vamsu::app
