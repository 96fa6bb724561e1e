/*
 * Converts colours between packed ARGB, floating-point channels and HSL, and derives the tree's
 * colours from a course colour and the palette. The derived colours are chains of lerp toward
 * palette roles, black or white, except the fruit, which goes through Hsl. Wood, fruit and the
 * base tone first ask darkPalette which of two recipes applies.
 */
#include "app/data/tree/scene/Tones.h"

#include <algorithm>
#include <cmath>

namespace vamsu::app::tree {

namespace {

double channel(std::uint32_t argb, int shift) { return static_cast<double>((argb >> shift) & 0xFF) / 255.0; }

// Clamped first, since an unclamped lerp can leave 0..1 and a value past 255 would spill into the
// neighbouring channel's bits.
std::uint32_t byteOf(double c) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
}

double linear(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

Rgba Rgba::fromArgb(std::uint32_t argb) {
  return {channel(argb, 24), channel(argb, 16), channel(argb, 8), channel(argb, 0)};
}

std::uint32_t Rgba::argb() const {
  return byteOf(a) << 24 | byteOf(r) << 16 | byteOf(g) << 8 | byteOf(b);
}

double Rgba::luminance() const { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }

Rgba lerp(const Rgba& a, const Rgba& b, double t) {
  return {a.a + (b.a - a.a) * t, a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Hsl Hsl::of(const Rgba& c) {
  const double mx = std::max({c.r, c.g, c.b});
  const double mn = std::min({c.r, c.g, c.b});
  const double delta = mx - mn;
  double hue = 0;
  if (delta != 0) {
    if (mx == c.r) {
      // Negative when blue exceeds green, as fmod keeps the sign: r 1, g 0, b 0.5 gives -30, which
      // the wrap below turns into 330.
      hue = 60 * std::fmod((c.g - c.b) / delta, 6);
    } else if (mx == c.g) {
      hue = 60 * ((c.b - c.r) / delta + 2);
    } else {
      hue = 60 * ((c.r - c.g) / delta + 4);
    }
  }
  if (hue < 0) hue += 360;
  const double lightness = (mx + mn) / 2;
  // At lightness 0 or 1 the divisor is 0, so black and white get saturation 0.
  const double saturation = lightness == 1 || lightness == 0 ? 0 : delta / (1 - std::abs(2 * lightness - 1));
  return {c.a, hue, std::clamp(saturation, 0.0, 1.0), lightness};
}

// Hue 360 lands in the last branch with x = 0 and gives the same red as hue 0.
Rgba Hsl::rgba() const {
  const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
  const double h = hue / 60;
  const double x = chroma * (1 - std::abs(std::fmod(h, 2) - 1));
  const double m = lightness - chroma / 2;
  double r = 0, g = 0, b = 0;
  if (h < 1) {
    r = chroma, g = x;
  } else if (h < 2) {
    r = x, g = chroma;
  } else if (h < 3) {
    g = chroma, b = x;
  } else if (h < 4) {
    g = x, b = chroma;
  } else if (h < 5) {
    r = x, b = chroma;
  } else {
    r = chroma, b = x;
  }
  return {alpha, r + m, g + m, b + m};
}

bool darkPalette(const TreePalette& palette) { return palette.background.luminance() < 0.2; }

TreeTones treeTones(const Rgba& course, const TreePalette& palette) {
  const Rgba base = darkPalette(palette) ? course : lerp(course, palette.background, 0.1);
  // The darker tone starts from the course itself, so a light palette's 10 % background tint does
  // not reach it, while the lighter one inherits it.
  return {base, lerp(course, kBlack, 0.13), lerp(base, kWhite, 0.18)};
}

Rgba treeWood(const TreePalette& palette) {
  if (darkPalette(palette)) return palette.text;
  return lerp(lerp(palette.text, palette.accent, 0.14), palette.background, 0.16);
}

Rgba treeFruit(const Rgba& course, const TreePalette& palette) {
  Hsl hsl = Hsl::of(course);
  if (darkPalette(palette)) {
    // Lightness is set, not shifted, so bright and dim courses give fruit of equal HSL lightness.
    hsl.lightness = 0.42;
  } else {
    hsl.saturation = std::min(hsl.saturation + 0.12, 1.0);
    hsl.lightness = 0.36;
  }
  return hsl.rgba();
}

Rgba soilColorOf(const Rgba& ink, const Rgba& accent, const Rgba& line) {
  return lerp(lerp(ink, accent, 0.35), line, 0.6);
}

Rgba blossomOf(const Rgba& course) { return lerp(course, kWhite, 0.62); }

}  // namespace vamsu::app::tree
