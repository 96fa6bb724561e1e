/*
 * Checks the colours derived from a palette and a course colour, using one light and one dark
 * palette as fixtures. Results are compared as packed ARGB where the stored colour matters, and as
 * doubles or HSL parts where rounding would hide a difference.
 */
#include <gtest/gtest.h>

#include "app/data/tree/scene/Tones.h"

using namespace vamsu::app::tree;

namespace {

Rgba c(std::uint32_t argb) { return Rgba::fromArgb(argb); }

// The braces fill TreePalette in its declaration order, starting with the background. All nine
// values have one type, so reordering the fields there would move colours without a compile error.
TreePalette light() {
  return {c(0xFFF3F1EC), c(0xFFFFFFFF), c(0xFFDFDBD2), c(0xFF17171A), c(0xFF57534C),
          c(0xFF6C6861), c(0xFFA84D17), c(0xFF25734D), c(0xFF7E6229)};
}

TreePalette dark() {
  return {c(0xFF141416), c(0xFF1E1D1B), c(0xFF302E2B), c(0xFFEEEBE3), c(0xFFB3AFA6),
          c(0xFF959189), c(0xFFEE9A5E), c(0xFF72C496), c(0xFFD6C29A)};
}

}  // namespace

TEST(TreeTones, WoodAndSoilOfTheShippedPalettes) {
  EXPECT_EQ(treeWood(light()).argb(), 0xFF4B403Bu);
  // On dark the wood is the palette's fourth colour unchanged; on light it is a colour that the
  // palette does not hold.
  EXPECT_EQ(treeWood(dark()).argb(), 0xFFEEEBE3u);
  EXPECT_EQ(soilColorOf(light().second, light().accent, light().line).argb(), 0xFFB4A495u);
  EXPECT_EQ(soilColorOf(dark().second, dark().accent, dark().line).argb(), 0xFF6D5F52u);
}

TEST(TreeTones, DarkPaletteSplitsAtLuminanceOneFifth) {
  TreePalette p = light();
  EXPECT_FALSE(darkPalette(p));
  EXPECT_TRUE(darkPalette(dark()));
  p.background = c(0xFF7B7B7B);  // luminance 0.198
  EXPECT_TRUE(darkPalette(p));
  p.background = c(0xFF7C7C7C);  // luminance 0.2016
  EXPECT_FALSE(darkPalette(p));
}

TEST(TreeTones, LeafTonesAndFruit) {
  const Rgba course = c(0xFF3A6CC2);
  const TreeTones l = treeTones(course, light());
  EXPECT_EQ(l.base, lerp(course, light().background, 0.1));
  // The darker tone is mixed from the course colour itself, the lighter one from the already
  // blended base, so the two are not symmetric around base.
  EXPECT_EQ(l.darker, lerp(course, kBlack, 0.13));
  EXPECT_EQ(l.lighter, lerp(l.base, kWhite, 0.18));
  const TreeTones d = treeTones(course, dark());
  EXPECT_EQ(d.base, course);
  // Fruit keeps the hue; the lightness is fixed per palette.
  const Hsl fl = Hsl::of(treeFruit(course, light()));
  const Hsl fd = Hsl::of(treeFruit(course, dark()));
  const Hsl own = Hsl::of(course);
  EXPECT_NEAR(fl.hue, own.hue, 1e-9);
  EXPECT_NEAR(fl.lightness, 0.36, 1e-9);
  EXPECT_NEAR(fl.saturation, std::min(own.saturation + 0.12, 1.0), 1e-9);
  EXPECT_NEAR(fd.lightness, 0.42, 1e-9);
  EXPECT_NEAR(fd.saturation, own.saturation, 1e-9);
}

TEST(TreeTones, BlendsStayInDoublesUntilStored) {
  // Two blends of one channel 100 → 101 by 0.5: rounding in between would
  // give 101 (100.5 rounds up) and then 101; on doubles it stays 100.5.
  const Rgba a = c(0xFF646464);
  const Rgba b = c(0xFF656565);
  const Rgba m = lerp(a, b, 0.5);
  EXPECT_NEAR(m.r * 255, 100.5, 1e-9);
  // The second blend gives 100.25, which is stored as 100 (0x64); a first result rounded to 101
  // would have ended at 100.5 and been stored as 0x65.
  EXPECT_EQ(lerp(m, a, 0.5).argb(), 0xFF646464u);
}

TEST(TreeTones, HslRoundTrip) {
  // White and the near-grey are the delicate entries: with equal channels the hue is undefined,
  // and the way back must not depend on it.
  for (std::uint32_t argb : {0xFF3A6CC2u, 0xFFBD5D2Au, 0xFF26876Au, 0xFF9A4FA8u, 0xFF6C6861u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Hsl::of(c(argb)).rgba().argb(), argb);
  }
  EXPECT_NEAR(Hsl::of(c(0xFFFF0000)).hue, 0, 1e-9);
  EXPECT_NEAR(Hsl::of(c(0xFF0000FF)).hue, 240, 1e-9);
}
