/*
 * Checks the painted land in two ways. Rendering into an image lets a test compare the colour of
 * chosen pixels with one worked out from the same sky and palette; recording on a RecordingDevice
 * lets it count and measure the separate fills. Both start from landParams(), which a test then
 * alters in the one respect it is about. The last test asks shouldRepaint() which of those
 * parameters matter.
 */
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PaintHelpers.h"
#include "app/data/tree/scene/Field.h"
#include "app/data/tree/scene/Sky.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/tree/LandPainter.h"

using namespace vamsu::app;
using namespace vamsu::app::tree;
using namespace paint_test;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 350;  // a band of 100 px of sky above a scene of 250

// The fixed starting point of the tests: two calls with the same arguments give equal parameters,
// so a difference in the result comes from what a test edits.
LandPainter::Params landParams(bool dark, Moment sky) {
  const AppColors& c = dark ? AppColors::dark() : AppColors::light();
  LandPainter::Params p;
  p.clock = 12;
  p.sky = sky;
  p.left = 0;
  p.width = kWidth;
  p.height = 250;
  p.dark = dark;
  p.colourWith(c);
  p.meadow = {0.8, 0.6, 0.3, 0.1};
  p.weights = {1.0, 2.0, 1.0};
  p.colours = {std::nullopt, c.course(0), c.course(2)};
  return p;
}

// Both moments lie on one date. The tests rely on skyAt() giving a day part for the first and a
// night part for the second.
Moment noonSky() { return localMoment(QDate(2026, 6, 21), 13, 0, 0); }
Moment nightSky() { return localMoment(QDate(2026, 6, 21), 23, 45, 0); }

QImage render(const LandPainter& painter, const QColor& background) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  // The painter leaves parts of the page uncovered, and the tests expect this background there.
  image.fill(background);
  QPainter canvas(&image);
  painter.paint(canvas, image.size());
  canvas.end();
  return image;
}

std::vector<Drawn> record(const LandPainter& painter) {
  RecordingDevice device(kWidth, kHeight);
  QPainter canvas(&device);
  painter.paint(canvas, QSize(kWidth, kHeight));
  canvas.end();
  // Returned by value: the device owns the list and is gone when the function returns.
  return device.items();
}

void keep(const QImage& image, const QString& name) {
  QDir().mkpath(TREE_PAINT_PICTURES_DIR);
  image.save(QString(TREE_PAINT_PICTURES_DIR) + "/" + name);
}

}  // namespace

TEST(LandPainter, SunStandsWhereTheSkyPutsIt) {
  const LandPainter::Params p = landParams(false, noonSky());
  const QImage image = render(LandPainter(p), p.background);
  keep(image, "land-day.png");
  const SkyPair sky = skyAt(p.sky);
  // The day part is optional and is read in the lines below, so the test stops here if it is
  // missing.
  ASSERT_TRUE(sky.day.has_value());
  const Point centre = ForestSky::arc(*sky.day, kHeight - 250, 250, 0, kWidth);
  // Zero in the middle of the day's arc and 1 at either end, so the accent's share in the sun runs
  // from 0.35 at the middle to 0.75 at the ends.
  const double e = 1 - std::sin(*sky.day * kPi);
  const QColor sun = mixed(p.surface, p.accent, 0.4 * e * e + 0.35);
  EXPECT_TRUE(near(image.pixelColor(int(centre.x), int(centre.y)), sun, 2))
      << image.pixelColor(int(centre.x), int(centre.y)).name().toStdString() << " " << sun.name().toStdString();
  // The glow fades out before its edge: the page shows there.
  const double glow = ForestSky::glowAt(centre, kWidth, kHeight, 250);
  // Samples 2 px outside the glow's radius, level with the sun.
  EXPECT_TRUE(near(image.pixelColor(int(centre.x + glow + 2), int(centre.y)), p.background, 1));
}

TEST(LandPainter, MoonIsACrescentAndStarsShowAtNight) {
  const LandPainter::Params p = landParams(true, nightSky());
  const QImage image = render(LandPainter(p), p.background);
  keep(image, "land-night.png");
  const SkyPair sky = skyAt(p.sky);
  ASSERT_TRUE(sky.night.has_value());
  const Point centre = ForestSky::arc(*sky.night, kHeight - 250, 250, 0, kWidth);
  const double m = ForestSky::moonRadius(250);
  const QColor moon = mixed(p.background, p.text, 0.9);
  // Both samples lie inside the full disc, about 0.76 and 0.57 of its radius from the centre. The
  // lower left one must have the moon's colour and the upper right one the page's, which makes it
  // a crescent.
  EXPECT_TRUE(near(image.pixelColor(int(centre.x - 0.7 * m), int(centre.y + 0.3 * m)), moon, 2));
  // The cleared bite shows the page.
  EXPECT_TRUE(near(image.pixelColor(int(centre.x + 0.5 * m), int(centre.y - 0.28 * m)), p.background, 1));
  const auto items = record(LandPainter(p));
  int stars = 0;
  for (const Drawn& d : items) {
    // Stars are told from other fills by the text colour and a width under 3 px. rgb() leaves
    // alpha out, so faint stars count too.
    if (d.kind == Drawn::Fill && d.colour().rgb() == p.text.rgb() && d.bounds().width() < 3) ++stars;
  }
  EXPECT_EQ(stars, 16);
}

TEST(LandPainter, SameInputsPaintTheSamePicture) {
  for (bool dark : {false, true}) {
    const LandPainter::Params p = landParams(dark, dark ? nightSky() : noonSky());
    // Compares two separately built painters, so nothing may depend on chance or on an earlier
    // painting.
    EXPECT_EQ(render(LandPainter(p), p.background), render(LandPainter(p), p.background));
  }
}

TEST(LandPainter, AnEmptyMeadowShowsOnlyTheAlwaysTuftsAtSevenTenths) {
  LandPainter::Params p = landParams(false, noonSky());
  p.meadow = {};
  const auto items = record(LandPainter(p));
  // Blades are round-capped outlines of straight edges in one colour, an
  // opaque tuft's five in one fill; the sun and the clouds have curves,
  // hills and fade gradients.
  std::vector<double> spans;
  // Collects the length of each blade, caps included, as the largest distance between two points
  // of its outline.
  for (const Drawn& d : items) {
    if (d.kind != Drawn::Fill || d.brush.style() != Qt::SolidPattern) continue;
    bool straight = d.path.elementCount() > 0;
    std::vector<double> blades;
    int start = 0;
    for (int i = 0; i < d.path.elementCount(); ++i) {
      const QPainterPath::Element e = d.path.elementAt(i);
      if (e.isCurveTo() || e.type == QPainterPath::CurveToDataElement) straight = false;
      // A move starts the next blade, since one fill can hold several. A path begins with a move,
      // so blades has an entry before back() is read.
      if (e.isMoveTo()) {
        start = i;
        blades.push_back(0);
      }
      for (int j = start; j < i; ++j) {
        const QPainterPath::Element f = d.path.elementAt(j);
        blades.back() = std::max(blades.back(), std::hypot(e.x - f.x, e.y - f.y));
      }
    }
    // One curve anywhere rules out the whole path, which keeps the sun and the clouds out of the
    // count.
    if (straight) spans.insert(spans.end(), blades.begin(), blades.end());
  }
  // Rows 1 and 2, tufts 1 and 4, five blades each.
  ASSERT_EQ(spans.size(), 20u);
  // Row 1 starts at entry 64 of the shared tufts, so its tuft 4 is entry 68. The third span is
  // that tuft's middle blade; for a tall of 20 it would be 12.6 long, plus 1.17 for the caps.
  const Field& field = Field::shared();
  // Row 1 draws its tufts by place: tuft 4 (at 0.262) before tuft 1 (0.408);
  // its blades are 1.3 × 0.9 wide, their caps reaching half that past each end.
  const double middle = field.tufts[64 + 4].tall * 0.9 * 0.7;
  // Each cap keeps within a tenth of a pixel of its round.
  EXPECT_NEAR(spans[2] - 1.3 * 0.9, middle, 0.2);
}

// Just the second meadow value differs between the two recordings, so the more than 100 extra
// items come from it.
TEST(LandPainter, FlowersOpenWithTheMeadow) {
  LandPainter::Params p = landParams(false, noonSky());
  p.meadow = {1, 1, 0, 0};
  const auto full = record(LandPainter(p));
  p.meadow = {1, 0, 0, 0};
  const auto none = record(LandPainter(p));
  EXPECT_GT(full.size(), none.size() + 100);
}

TEST(LandPainter, RepaintsOnlyForWhatChangesThePicture) {
  const LandPainter::Params base = landParams(false, noonSky());
  const LandPainter old(base);
  // Each edit works on a fresh copy of the base, so a check never carries over an earlier change.
  const auto changed = [&](auto edit) {
    LandPainter::Params p = base;
    edit(p);
    return LandPainter(p).shouldRepaint(old);
  };
  EXPECT_FALSE(changed([](auto&) {}));
  // A new clock value alone must not cause a repaint.
  EXPECT_FALSE(changed([](auto& p) { p.clock = 99; }));
  EXPECT_TRUE(changed([](auto& p) { p.left = 1; }));
  EXPECT_TRUE(changed([](auto& p) { p.width = 1000; }));
  EXPECT_TRUE(changed([](auto& p) { p.height = 220; }));
  EXPECT_TRUE(changed([](auto& p) { p.dark = true; }));
  EXPECT_TRUE(changed([](auto& p) { p.background = Qt::black; }));
  EXPECT_TRUE(changed([](auto& p) { p.meadow.droop = 0.9; }));
  EXPECT_TRUE(changed([](auto& p) { p.weights[1] = 3; }));
  EXPECT_TRUE(changed([](auto& p) { p.colours[2] = QColor(Qt::red); }));
}
