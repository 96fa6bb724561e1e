#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/ui/paint/AppIcons.h"
#include "app/ui/paint/Arc.h"

namespace vamsu::app {
namespace {

QImage drawn(AppIcons icon, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  IconPainter{icon, Qt::black}.paint(p, size);
  return image;
}

// The summed coverage of a pixel row between two columns: a stroke
// crossing it contributes its width.
double coverage(const QImage& image, int y, int x0, int x1) {
  double sum = 0;
  for (int x = x0; x <= x1; ++x) sum += qAlpha(image.pixel(x, y)) / 255.0;
  return sum;
}

TEST(Icons, TwentyFiveInDeclarationOrder) {
  const auto icons = allIcons();
  ASSERT_EQ(icons.size(), 25u);
  EXPECT_EQ(icons.front(), AppIcons::studie);
  EXPECT_EQ(icons[5], AppIcons::merk);
  EXPECT_EQ(icons[13], AppIcons::fillIn);
  EXPECT_EQ(icons.back(), AppIcons::tikpunt);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(static_cast<int>(icons[static_cast<std::size_t>(i)]), i);
}

TEST(Icons, EveryIconDrawsInsideItsBox) {
  for (const AppIcons icon : allIcons()) {
    const QImage image = drawn(icon, 48);
    double ink = 0;
    for (int y = 0; y < 48; ++y) ink += coverage(image, y, 0, 47);
    EXPECT_GT(ink, 20) << static_cast<int>(icon);
  }
}

TEST(Icons, ScaledByTheWidthOverTheGrid) {
  // fillIn's upright bar at y = 5 of its 14 grid: 1.5 wide at 14, 1.5 × 24/14 at 24.
  const QImage small = drawn(AppIcons::fillIn, 14);
  EXPECT_NEAR(coverage(small, 5, 4, 10), 1.5, 0.15);
  const QImage large = drawn(AppIcons::fillIn, 24);
  EXPECT_NEAR(coverage(large, static_cast<int>(5 * 24 / 14.0), 7, 17), 1.5 * 24 / 14, 0.2);
  // A 24-grid icon at 48 doubles its strokes: plus's bar is 2 wide at 24.
  EXPECT_NEAR(coverage(drawn(AppIcons::plus, 48), 16, 16, 32), 4, 0.3);
}

TEST(Icons, WidthAloneSetsTheScale) {
  QImage image(24, 48, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  IconPainter{AppIcons::plus, Qt::black}.paint(p, 24);
  p.end();
  EXPECT_GT(qAlpha(image.pixel(12, 12)), 200);
  EXPECT_EQ(qAlpha(image.pixel(12, 36)), 0) << "nothing is stretched over the taller box";
}

TEST(Icons, GearsFirstToothPointsUp) {
  const QImage image = drawn(AppIcons::gear, 240);
  // The tip circle (radius 10) straight above the centre, and the gap
  // between the first two teeth, where only the root circle (7.2) is.
  EXPECT_GT(qAlpha(image.pixel(120, 20)), 150);
  const double gap = -std::numbers::pi / 2 + std::numbers::pi / 6;
  EXPECT_EQ(qAlpha(image.pixel(static_cast<int>(120 + 90 * std::cos(gap)), static_cast<int>(120 + 90 * std::sin(gap)))),
            0);
}

TEST(Icons, KeyringFilletsSitWhereTheTabMeetsTheTopEdge) {
  const auto [left, right] = hangerFilletCentres();
  EXPECT_NEAR(left.x(), 6.801, 0.001);
  EXPECT_NEAR(right.x(), 17.199, 0.001);
  EXPECT_DOUBLE_EQ(left.y(), 4.9);
  const QPainterPath& outline = hangerOutline();
  EXPECT_EQ(&outline, &hangerOutline()) << "built once";
  // The top edge runs out to both fillets, and the tab reaches 3.6 above the hole.
  bool leftEnd = false, rightEnd = false;
  for (int i = 0; i < outline.elementCount(); ++i) {
    const QPointF at = outline.elementAt(i);
    leftEnd |= std::abs(at.x() - left.x()) < 1e-3 && std::abs(at.y() - 6.5) < 1e-3;
    rightEnd |= std::abs(at.x() - right.x()) < 1e-3 && std::abs(at.y() - 6.5) < 1e-3;
  }
  EXPECT_TRUE(leftEnd);
  EXPECT_TRUE(rightEnd);
  EXPECT_NEAR(outline.boundingRect().top(), 5 - 3.6, 0.02);
}

TEST(Icons, LockAndOpenLockDifferOnlyInTheShackle) {
  const QImage closed = drawn(AppIcons::lock, 240);
  const QImage open = drawn(AppIcons::lockOpen, 240);
  // The closed shackle comes down to the body at (16, 10.5); the open one ends at (15.7, 6.1).
  EXPECT_GT(qAlpha(closed.pixel(160, 90)), 150);
  EXPECT_EQ(qAlpha(open.pixel(160, 90)), 0);
  EXPECT_EQ(closed.copy(0, 120, 240, 120), open.copy(0, 120, 240, 120));
}

// "An arc of radius r to a point" as the designs write it.
TEST(Arc, ShorterArcInTheAskedDirection) {
  struct Case {
    QPointF from, to;
    double r;
    Turn turn;
    bool large;
    QPointF middle;
  } cases[] = {
      {{8, 7.6}, {16, 7.6}, 4, Turn::Clockwise, false, {12, 3.6}},          // over the top
      {{8, 7.6}, {16, 7.6}, 4, Turn::CounterClockwise, false, {12, 11.6}},  // underneath
      {{0, 0}, {10, 0}, 1, Turn::Clockwise, false, {5, -5}},                 // too small: half the chord
      {{0, 10}, {10, 0}, 10, Turn::Clockwise, false, {10 - 10 / std::sqrt(2.0), 10 - 10 / std::sqrt(2.0)}},
      {{0, 10}, {10, 0}, 10, Turn::CounterClockwise, false, {10 / std::sqrt(2.0), 10 / std::sqrt(2.0)}},
      {{0, 10}, {10, 0}, 10, Turn::Clockwise, true, {-10 / std::sqrt(2.0), -10 / std::sqrt(2.0)}},
  };
  for (const Case& c : cases) {
    QPainterPath path(c.from);
    arcTo(path, c.to, c.r, c.turn, c.large);
    const QPointF end = path.currentPosition();
    EXPECT_NEAR(end.x(), c.to.x(), 1e-6);
    EXPECT_NEAR(end.y(), c.to.y(), 1e-6);
    const QPointF mid = path.pointAtPercent(0.5);
    EXPECT_NEAR(mid.x(), c.middle.x(), 0.05) << c.r;
    EXPECT_NEAR(mid.y(), c.middle.y(), 0.05) << c.r;
  }
}

TEST(Icons, PaintersCompareByValue) {
  EXPECT_EQ((IconPainter{AppIcons::gear, Qt::red}), (IconPainter{AppIcons::gear, Qt::red}));
  EXPECT_NE((IconPainter{AppIcons::gear, Qt::red}), (IconPainter{AppIcons::gear, Qt::blue}));
  EXPECT_NE((IconPainter{AppIcons::gear, Qt::red}), (IconPainter{AppIcons::lock, Qt::red}));
}

}  // namespace
}  // namespace vamsu::app
