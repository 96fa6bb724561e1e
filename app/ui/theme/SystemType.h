#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace vamsu::app {

// One text style: the face, weight (100-900), size in logical pixels, line
// height as a multiple of the size, letter spacing in logical pixels, tabular
// figures, and a colour when it does not inherit one.
struct TextStyle {
  QString family;
  int weight = 400;
  double size = 15;
  double height = 1;
  double letterSpacing = 0;
  bool tabular = false;
  std::optional<QColor> color;

  // The font for widgets and painters. Qt 6.4 cannot switch OpenType
  // features, so `tabular` is for painters that lay digits out themselves.
  QFont font() const;

  double lineHeight() const { return size * height; }

  TextStyle withWeight(int w) const;
  TextStyle withTabular() const;
  TextStyle withColor(const QColor& c) const;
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
