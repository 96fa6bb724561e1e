#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace vamsu::app {

// One text style: the face, weight (100-900), size in logical pixels, line
// height as a multiple of the size, letter spacing in logical pixels, tabular
// figures, a colour when it does not inherit one, and the text scale of the
// page it is drawn on (1 unless the run fixes one).
struct TextStyle {
  QString family;
  int weight = 400;
  double size = 15;
  double height = 1;
  double letterSpacing = 0;
  bool tabular = false;
  std::optional<QColor> color;
  double scale = 1;

  // The font for widgets and painters, at the scaled size. Qt 6.4 cannot
  // switch OpenType features, so `tabular` is for painters that lay digits
  // out themselves.
  QFont font() const;

  // The size and the line height as drawn: the text scale enlarges the
  // letters and so their lines; letter spacing stays as it is.
  double scaledSize() const { return size * scale; }
  double lineHeight() const { return scaledSize() * height; }

  TextStyle withWeight(int w) const;
  TextStyle withTabular() const;
  TextStyle withColor(const QColor& c) const;
  TextStyle withScale(double s) const;
};

namespace SystemType {

// The text face below 20, the display face from 20 on.
inline constexpr const char* kTextFace = "Inter";
inline constexpr const char* kDisplayFace = "Inter Display";

// The letter spacing the face needs at a size on top of a style's tracking.
double sizeCorrection(double size);

// A style of the system text: face by size, letter spacing = tracking plus
// the size correction, line height as a multiple of the size.
TextStyle style(int weight, double size, double lineHeight, double tracking,
                std::optional<QColor> color = std::nullopt, bool tabular = false);

}  // namespace SystemType

}  // namespace vamsu::app
