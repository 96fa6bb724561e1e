#pragma once

#include <cstdint>

// Colours of the tree and landscape painters as floating-point channels
// (0..1): they are blended, measured (luminance, hue, saturation, lightness)
// and compared on doubles and rounded to 8 bits only when stored.
namespace vamsu::app::tree {

struct Rgba {
  double a = 1;
  double r = 0;
  double g = 0;
  double b = 0;

  static Rgba fromArgb(std::uint32_t argb);
  // Rounded to the nearest 8-bit channel.
  std::uint32_t argb() const;
  Rgba withAlpha(double alpha) const { return {alpha, r, g, b}; }
  // The alpha multiplied by k.
  Rgba fade(double k) const { return {a * k, r, g, b}; }
  // Relative luminance (sRGB, linearised channels).
  double luminance() const;

  bool operator==(const Rgba&) const = default;
};

// a moved toward b by t, every channel alike (t is not clamped).
Rgba lerp(const Rgba& a, const Rgba& b, double t);

struct Hsl {
  double alpha = 1;
  double hue = 0;  // degrees, 0..360
  double saturation = 0;
  double lightness = 0;

  static Hsl of(const Rgba& colour);
  Rgba rgba() const;
};

inline const Rgba kBlack{1, 0, 0, 0};
inline const Rgba kWhite{1, 1, 1, 1};

// The palette roles the tree and landscape painters read, each taken by its
// value from the app's palette.
struct TreePalette {
  Rgba background;
  Rgba surface;
  Rgba line;
  Rgba text;
  Rgba second;  // second text
  Rgba soft;
  Rgba accent;  // 0xFFA84D17 / 0xFFEE9A5E
  Rgba green;
  Rgba ochre;   // 0xFF7E6229 / 0xFFD6C29A
};

// A palette whose background has a relative luminance below 0.2.
bool darkPalette(const TreePalette& palette);

struct TreeTones {
  Rgba base;
  Rgba darker;
  Rgba lighter;
};
TreeTones treeTones(const Rgba& course, const TreePalette& palette);
Rgba treeWood(const TreePalette& palette);
Rgba treeFruit(const Rgba& course, const TreePalette& palette);
// The earth of a freshly planted seed: ink 35 % toward accent, then 60 %
// toward line.
Rgba soilColorOf(const Rgba& ink, const Rgba& accent, const Rgba& line);
// A course's blossom: 62 % of the way to white.
Rgba blossomOf(const Rgba& course);

}  // namespace vamsu::app::tree
