#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <stdexcept>

class QPainter;
class QPainterPath;

namespace vamsu::app {

// One variant of the logo: the part of its design space that fills the
// view, where the wordmark sits, and its colours.
struct BrandLogoSpec {
  QRectF frame;
  QPointF wordmarkOffset;
  double wordmarkScale;
  QColor textColor;
  QColor accentColor;
  bool tile;

  bool operator==(const BrandLogoSpec&) const = default;

  static const BrandLogoSpec& dark();
  static const BrandLogoSpec& light();
};

// A glyph text with a command the wordmark's glyphs do not use.
class GlyphFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One wordmark glyph from its text of absolute path commands (M, L, H, V,
// Q, C and Z; numbers after a command repeat it). Throws GlyphFormatError
// for any other command that takes numbers.
QPainterPath pathOf(const QString& text);

// The wordmark's five glyphs, built once for the run.
const std::array<QPainterPath, 5>& letterPaths();

// Draws a variant's logo so that its frame fills `box`.
struct LogoPainter {
  BrandLogoSpec spec;

  bool operator==(const LogoPainter&) const = default;

  void paint(QPainter& painter, const QRectF& box) const;
};

// The app's icon, for the desktop's menus, task bar and window: the light
// logo without its wordmark, the emblem on its dark tile with the logo's
// margin around it, filling the square `box`.
void paintAppIcon(QPainter& painter, const QRectF& box);
// That icon drawn `size` pixels square on a clear ground.
QImage appIconImage(int size);

}  // namespace vamsu::app
