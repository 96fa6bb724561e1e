/*
 * Builds text styles and turns them into Qt fonts. style() picks the face and spacing for a size,
 * the with... methods return changed copies, and font() applies the scale last.
 */
#include "app/ui/theme/SystemType.h"

#include <algorithm>
#include <cmath>

namespace vamsu::app {

QFont TextStyle::font() const {
  QFont f(family);
  // Qt takes only pixel sizes above 0, so a tiny scaled size still gives 1.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(scaledSize()))));
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

TextStyle TextStyle::withWeight(int w) const {
  TextStyle s = *this;
  s.weight = w;
  return s;
}

TextStyle TextStyle::withTabular() const {
  TextStyle s = *this;
  s.tabular = true;
  return s;
}

TextStyle TextStyle::withColor(const QColor& c) const {
  TextStyle s = *this;
  s.color = c;
  return s;
}

TextStyle TextStyle::withScale(double factor) const {
  TextStyle s = *this;
  s.scale = factor;
  return s;
}

namespace SystemType {

// Steps, not interpolation: the first threshold reached wins, so 16.5 takes the value for 16,
// -0.31.
double sizeCorrection(double size) {
  if (size >= 40) return 0.35;
  if (size >= 28) return 0.4;
  if (size >= 22) return 0.2;
  if (size >= 20) return 0.3;
  if (size >= 17) return -0.43;
  if (size >= 16) return -0.31;
  if (size >= 15) return -0.23;
  if (size >= 14) return -0.15;
  if (size >= 13) return -0.08;
  if (size >= 12) return 0;
  return 0.06;
}

TextStyle style(int weight, double size, double lineHeight, double tracking,
                std::optional<QColor> color, bool tabular) {
  TextStyle s;
  // Shared, so a style made at every measure allocates no name.
  static const QString display = QString::fromLatin1(kDisplayFace), text = QString::fromLatin1(kTextFace);
  s.family = size >= 20 ? display : text;
  s.weight = weight;
  s.size = size;
  // Kept as a ratio so it follows the text scale: 24 on size 16 is 1.5. The size must not be 0.
  s.height = lineHeight / size;
  s.letterSpacing = tracking + sizeCorrection(size);
  s.tabular = tabular;
  s.color = std::move(color);
  return s;
}

}  // namespace SystemType
}  // namespace vamsu::app
