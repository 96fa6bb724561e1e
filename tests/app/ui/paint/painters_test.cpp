/*
 * Checks the focus ring, the brand logo and the parser for glyph paths by drawing into offscreen
 * images and reading back single pixels. A FocusRingLook resolves sizes and colours into a
 * FocusRingPainter, so the ring tests look both at the resolved fields and at what gets painted.
 * Sample spots are worked out again from the geometry. Ring colours are compared with a tolerance,
 * logo colours exactly, so logo samples must lie well inside a flat area.
 */
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/ui/paint/FocusRingPainter.h"
#include "app/ui/paint/LogoPainter.h"
#include "app/ui/theme/AppColors.h"

namespace vamsu::app {
namespace {

constexpr double kPi = std::numbers::pi;

// The image starts transparent, so alpha 0 in a sample means that nothing was drawn there. The
// side is cut to a whole number, and one unit of the look is one pixel.
QImage ring(const FocusRingLook& look) {
  const int side = static_cast<int>(look.size);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  look.painter(AppColors::light()).paint(p, QRectF(0, 0, side, side));
  return image;
}

// The tolerance applies to each colour channel apart, while alpha must exceed 240 whatever the
// tolerance. A transparent pixel therefore never passes as black.
bool near(QRgb pixel, const QColor& color, int tolerance = 12) {
  return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance &&
         std::abs(qBlue(pixel) - color.blue()) <= tolerance && qAlpha(pixel) > 240;
}

TEST(FocusRing, IdleBigRingIsFortyDots) {
  const QImage image = ring({.size = 248});
  // The dot diameter comes to 10 at this size, and insetting by half of it gives r = 119, so dot 0
  // is centred at (124, 5).
  const double d = 248 * 10 / 248.0;
  const double r = (248 - d) / 2;
  for (int i = 0; i < 40; ++i) {
    // Forty steps of π/20 make a full turn, and -π/2 puts the first dot at the top, since y grows
    // downwards.
    const double a = i * kPi / 20 - kPi / 2;
    const QRgb dot = image.pixel(static_cast<int>(124 + r * std::cos(a)), static_cast<int>(124 + r * std::sin(a)));
    EXPECT_TRUE(near(dot, AppColors::light().textSoft)) << i;
    // Half a step further lies about 9.3 pixels along the ring from either dot's centre, clear of
    // their radius of 5.
    const double between = a + kPi / 40;
    EXPECT_EQ(qAlpha(image.pixel(static_cast<int>(124 + r * std::cos(between)),
                                 static_cast<int>(124 + r * std::sin(between)))),
              0)
        << i;
  }
  EXPECT_EQ(qAlpha(image.pixel(124, 124)), 0);
}

TEST(FocusRing, IdleSmallRingIsOneSoftCircleWithoutKnob) {
  const FocusRingPainter p = FocusRingLook{.size = 36}.painter(AppColors::light());
  EXPECT_FALSE(p.big);
  EXPECT_FALSE(p.progress);
  const QImage image = ring({.size = 36});
  // The stroke is 5.04 here, so r = 15.48 and the top sample falls on row 2.
  const double r = (36 - 0.14 * 36) / 2;
  EXPECT_TRUE(near(image.pixel(18, static_cast<int>(18 - r)), AppColors::light().textSoft, 30));
  EXPECT_TRUE(near(image.pixel(static_cast<int>(18 + r), 18), AppColors::light().textSoft, 30));
}

TEST(FocusRing, ProgressZeroDrawsTrackAndKnobButNoArc) {
  const AppColors& c = AppColors::light();
  const FocusRingLook look{.size = 120, .progress = 0.0};
  const FocusRingPainter p = look.painter(c);
  // The wider of stroke and knob sets the inset, which keeps the knob inside the box. Both samples
  // at the top depend on this radius being the painter's own.
  const double r = (120 - std::max(p.stroke, p.knob)) / 2;
  const QImage image = ring(look);
  // The knob at the top: its disc in `text` with a dot in `background`.
  EXPECT_TRUE(near(image.pixel(60, static_cast<int>(60 - r + 4)), c.text, 20));
  EXPECT_TRUE(near(image.pixel(60, static_cast<int>(std::lround(60 - r))), c.background, 20));
  // Everywhere else the track.
  EXPECT_TRUE(near(image.pixel(static_cast<int>(60 + r), 60), c.track));
  EXPECT_TRUE(near(image.pixel(60, static_cast<int>(60 + r)), c.track));
}

TEST(FocusRing, ProgressDrawsTheArcClockwiseFromTheTop) {
  const AppColors& c = AppColors::light();
  const FocusRingLook look{.size = 120, .progress = 0.5, .knob = false};
  const QImage image = ring(look);
  // With the knob off, only the stroke of 6 insets the ring: r = 57, sampled at x = 117 and x = 3.
  // Half a turn clockwise from the top covers the right side only.
  const double r = (120 - 6) / 2.0;
  EXPECT_TRUE(near(image.pixel(static_cast<int>(60 + r), 60), c.accent)) << "the right half is done";
  EXPECT_TRUE(near(image.pixel(static_cast<int>(60 - r), 60), c.track)) << "the left half is not";
}

TEST(FocusRing, FullIsTheTrackUnderTextAtAQuarterWithoutKnob) {
  const AppColors& c = AppColors::light();
  const FocusRingLook look{.size = 120, .full = true};
  const FocusRingPainter p = look.painter(c);
  EXPECT_EQ(p.progress, 1.0);
  const QImage image = ring(look);
  const double r = (120 - std::max(p.stroke, p.knob)) / 2;
  // Text at a quarter over an opaque track gives three parts track to one part text in each
  // channel. The sample at the top would also hit a knob if one were drawn.
  QColor overlay = c.track;
  overlay.setRedF(c.track.redF() * 0.75f + c.text.redF() * 0.25f);
  overlay.setGreenF(c.track.greenF() * 0.75f + c.text.greenF() * 0.25f);
  overlay.setBlueF(c.track.blueF() * 0.75f + c.text.blueF() * 0.25f);
  for (const QPoint at : {QPoint(60, static_cast<int>(std::lround(60 - r))), QPoint(static_cast<int>(60 + r), 60)}) {
    EXPECT_TRUE(near(image.pixel(at), overlay, 6)) << at.x() << "," << at.y();
  }
}

TEST(FocusRing, ResolvesStrokeKnobAndRadius) {
  const AppColors& c = AppColors::light();
  // Size 19: no knob by default, so the ring is inset by the stroke alone.
  EXPECT_EQ(FocusRingLook({.size = 19, .progress = 0.5}).painter(c).knob, 0);
  const FocusRingPainter at36 = FocusRingLook{.size = 36, .progress = 0.5}.painter(c);
  // The knob is wider than the stroke here, so it decides the radius: (36 - 10.8) / 2 = 12.6.
  EXPECT_DOUBLE_EQ(at36.knob, 10.8);
  EXPECT_DOUBLE_EQ((36 - std::max(at36.stroke, at36.knob)) / 2, 12.6);
  const FocusRingPainter toEdge = FocusRingLook{.size = 36, .progress = 0.5, .stroke = 3.5, .ringToEdge = true}.painter(c);
  EXPECT_DOUBLE_EQ((36 - toEdge.stroke) / 2, 16.25);
  // Progress outside 0 to 1 is clamped to the nearest end.
  EXPECT_EQ(FocusRingLook({.size = 120, .progress = 2.0}).painter(c).progress, 1.0);
  EXPECT_EQ(FocusRingLook({.size = 120, .progress = -1.0}).painter(c).progress, 0.0);
  EXPECT_EQ(FocusRingLook({.size = 200}).painter(c).stroke, 6);
  EXPECT_EQ(FocusRingLook({.size = 200, .progress = 0.1}).painter(c).knob, 12);
}

TEST(FocusRing, PaintersCompareWhatTheyDraw) {
  const AppColors& c = AppColors::light();
  const FocusRingPainter a = FocusRingLook{.size = 36, .progress = 0.5}.painter(c);
  EXPECT_EQ(a, (FocusRingLook{.size = 36, .progress = 0.5}.painter(c)));
  EXPECT_NE(a, (FocusRingLook{.size = 36, .progress = 0.51}.painter(c)));
  EXPECT_NE(a, (FocusRingLook{.size = 36, .progress = 0.5}.painter(AppColors::dark())));
  FocusRingPainter bigger = a;
  bigger.big = !a.big;
  EXPECT_EQ(a, bigger) << "the size class alone is not compared";
}

QImage logo(const BrandLogoSpec& spec, int width, const QColor& page) {
  // Rounded up, so a fractional height doesn't cut off the bottom of the frame.
  const int height = static_cast<int>(std::ceil(width * spec.frame.height() / spec.frame.width()));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(page);
  QPainter p(&image);
  LogoPainter{spec}.paint(p, QRectF(0, 0, width, height));
  return image;
}

// Maps a point in the logo's design units to the nearest pixel of an image made by logo() at the
// same width. The frame's corner is subtracted first because the frame need not start at the
// origin.
QPoint designPoint(const BrandLogoSpec& spec, int width, QPointF at) {
  const double scale = width / spec.frame.width();
  return ((at - spec.frame.topLeft()) * scale).toPoint();
}

TEST(BrandLogo, DarkVariantShowsThePageThroughTheRing) {
  const BrandLogoSpec& spec = BrandLogoSpec::dark();
  const QColor page(0x11, 0x22, 0x33);
  const QImage image = logo(spec, 823, page);
  EXPECT_EQ(image.pixelColor(designPoint(spec, 823, {222.5, 585})), page);
  // This point is about 18 units from the centre, still within the hole; 36 units out lies on the
  // ring.
  EXPECT_EQ(image.pixelColor(designPoint(spec, 823, {222.5 + 15, 585 - 10})), page);
  // The ring itself, and the curve beyond it.
  EXPECT_EQ(image.pixelColor(designPoint(spec, 823, {222.5 + 36, 585})), QColor(0xEE, 0xEB, 0xE3));
  EXPECT_EQ(image.pixelColor(designPoint(spec, 823, {400, 440})), QColor(0xD6, 0xC2, 0x9A));
}

TEST(BrandLogo, LightVariantHasADarkDiscInTheRing) {
  const BrandLogoSpec& spec = BrandLogoSpec::light();
  const QImage image = logo(spec, 944, Qt::white);
  EXPECT_EQ(image.pixelColor(designPoint(spec, 944, {222.5, 585})), QColor(0x1A, 0x19, 0x1C));
  EXPECT_EQ(image.pixelColor(designPoint(spec, 944, {222.5 + 36, 585})), QColor(0xEE, 0xEB, 0xE3));
  EXPECT_EQ(image.pixelColor(designPoint(spec, 944, {-30, -30})), QColor(Qt::white)) << "outside the tile";
}

TEST(BrandLogo, WordmarkGlyphsInTheirUnits) {
  const auto& letters = letterPaths();
  EXPECT_EQ(&letters, &letterPaths()) << "built once";
  // Uniting with a null rectangle returns the other one, so the origin is not pulled into the
  // bounds.
  QRectF word;
  for (const QPainterPath& letter : letters) word = word.united(letter.boundingRect());
  EXPECT_NEAR(word.left(), 0, 1);
  EXPECT_NEAR(word.right(), 4788, 1);
  EXPECT_NEAR(word.top(), -708, 20);
  EXPECT_LE(word.bottom(), 20);
  for (std::size_t i = 1; i < letters.size(); ++i) {
    EXPECT_LT(letters[i - 1].boundingRect().right(), letters[i].boundingRect().left()) << "left to right";
  }
}

TEST(PathOf, ReadsTheGlyphCommands) {
  // Coordinate pairs after the first one of an M are lines, and Z adds a line back to the start:
  // four elements in all.
  const QPainterPath triangle = pathOf(QStringLiteral("M0 0 10 0 10 10Z"));
  EXPECT_TRUE(triangle.contains(QPointF(8, 2)));
  EXPECT_FALSE(triangle.contains(QPointF(2, 8)));
  ASSERT_EQ(triangle.elementCount(), 4);
  EXPECT_TRUE(triangle.elementAt(1).isLineTo());
  EXPECT_TRUE(triangle.elementAt(2).isLineTo());
  EXPECT_EQ(QPointF(triangle.elementAt(3)), QPointF(0, 0)) << "closed";

  // Without a leading M the path starts at the origin.
  const QPainterPath bare = pathOf(QStringLiteral("H25"));
  ASSERT_EQ(bare.elementCount(), 2);
  EXPECT_EQ(QPointF(bare.elementAt(0)), QPointF(0, 0));
  EXPECT_EQ(QPointF(bare.elementAt(1)), QPointF(25, 0));

  // A sign, a dot or a command letter can follow without a space. V keeps x and H keeps y, so the
  // path goes from (1, 2) to (1, -3.5) and then (0.5, -3.5).
  const QPainterPath moves = pathOf(QStringLiteral("M1 2V-3.5H.5Q4 4 5 5L6 6"));
  EXPECT_EQ(moves.currentPosition(), QPointF(6, 6));
  EXPECT_EQ(QPointF(moves.elementAt(1)), QPointF(1, -3.5));
  EXPECT_EQ(QPointF(moves.elementAt(2)), QPointF(0.5, -3.5));
}

TEST(PathOf, UnknownCommandFails) {
  // Caught by hand so that the message can be checked too: it must name the offending letter.
  try {
    pathOf(QStringLiteral("M0 0A5 5"));
    FAIL() << "no error";
  } catch (const GlyphFormatError& e) {
    EXPECT_STREQ(e.what(), "Onbekend in het pad van een letter: A");
  }
  EXPECT_NO_THROW(pathOf(QStringLiteral("M0 0C1 1 2 2 3 3Z")));
}

}  // namespace
}  // namespace vamsu::app
