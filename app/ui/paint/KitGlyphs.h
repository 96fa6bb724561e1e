#pragma once

#include <QColor>

class QPainter;

namespace vamsu::app {

// The small glyphs of the first kit generation, drawn as our own vectors on
// a 24 grid so that every machine shows the same marks.
enum class KitGlyph { pencil, plus, checkmark, checkCircle, crossCircle, copy, calendar, clock };

// Draws a glyph `size` across with its top left at the origin.
void paintGlyph(QPainter& painter, KitGlyph glyph, const QColor& color, double size);

}  // namespace vamsu::app
