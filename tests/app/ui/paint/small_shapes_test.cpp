#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "app/ui/paint/SmallShapes.h"

namespace vamsu::app {
namespace {

using Paint = std::function<void(QPainter&)>;

QImage draw(double dpr, const Paint& paint) {
  QImage image(static_cast<int>(64 * dpr), static_cast<int>(64 * dpr), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  QPainter canvas(&image);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  paint(canvas);
  return image;
}

struct Difference {
  int most = 0;       // the largest coverage difference of one pixel, of 255
  double ours = 0;    // the area covered, in whole pixels
  double theirs = 0;
  int stray = 0;      // pixels one covers firmly that the other leaves bare
};

Difference compare(const QImage& ours, const QImage& theirs) {
  Difference d;
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) {
      const int a = qAlpha(ours.pixel(x, y));
      const int b = qAlpha(theirs.pixel(x, y));
      d.most = std::max(d.most, std::abs(a - b));
      d.ours += a / 255.0;
      d.theirs += b / 255.0;
      if ((a > 128 && b == 0) || (b > 128 && a == 0)) ++d.stray;
    }
  }
  return d;
}

struct Case {
  const char* name;
  Paint ours;
  Paint theirs;
  // The true area, where QPainter's own shape falls short of it: its thin
  // pens cover about a sixth less than their width at one pixel per point.
  double area = 0;
};

// Each small shape covers the pixels QPainter's own curve or round-capped
// pen covers, at one and two device pixels per point: only antialiased
// edge pixels may differ, and by little.
TEST(SmallShapes, CoverWhatQPaintersCurvesCover) {
  const QColor ink(20, 30, 40);
  const auto disc = [ink](QPointF c, double r) {
    return Case{"disc", [=](QPainter& p) { p.setBrush(ink); fillDisc(p, c, r); },
                [=](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(ink); p.drawEllipse(c, r, r); }};
  };
  const auto line = [ink](QPointF a, QPointF b, double w) {
    return Case{"stroke", [=](QPainter& p) { fillStroke(p, a, b, w, ink); },
                [=](QPainter& p) {
                  QPen pen(ink, w);
                  pen.setCapStyle(Qt::RoundCap);
                  p.setPen(pen);
                  p.drawLine(a, b);
                }};
  };
  const std::vector<Case> cases = {
      disc({20.3, 30.7}, 2.3),
      disc({32, 32}, 7.5),
      disc({32, 32}, 28),
      line({10, 50}, {14, 20}, 1.3),
      line({50, 10}, {12.5, 40.25}, 3),
      line({30, 30}, {30, 30}, 2),
      {"curve",
       [ink](QPainter& p) { fillCurveStroke(p, {8, 56}, {10, 10}, {50, 14}, 1.3, ink); },
       [ink](QPainter& p) {
         QPainterPath path({8, 56});
         path.quadTo(10, 10, 50, 14);
         QPen pen(ink, 1.3);
         pen.setCapStyle(Qt::RoundCap);
         p.setPen(pen);
         p.drawPath(path);
       }},
      {"ring",
       [ink](QPainter& p) { fillRing(p, {32, 32}, 6, 0.8, ink); },
       [ink](QPainter& p) {
         p.setPen(QPen(ink, 0.8));
         p.drawEllipse(QPointF(32, 32), 6, 6);
       },
       2 * 3.14159265358979 * 6 * 0.8},
      {"quad",
       [ink](QPainter& p) {
         QPainterPath path({4, 32});
         addQuadTo(path, {30, 2}, {60, 32}, deviceScale(p));
         addQuadTo(path, {30, 62}, {4, 32}, deviceScale(p));
         p.fillPath(path, ink);
       },
       [ink](QPainter& p) {
         QPainterPath path({4, 32});
         path.quadTo(30, 2, 60, 32);
         path.quadTo(30, 62, 4, 32);
         p.fillPath(path, ink);
       }},
  };
  for (double dpr : {1.0, 2.0}) {
    for (const Case& c : cases) {
      const Difference d = compare(draw(dpr, c.ours), draw(dpr, c.theirs));
      // The same area within a tenth, and no pixel firmly on one side and
      // bare on the other: only the antialiased edge may shade apart.
      const double area = c.area > 0 ? c.area * dpr * dpr : d.theirs;
      EXPECT_NEAR(d.ours, area, 0.1 * area + 0.5) << c.name << " at " << dpr;
      EXPECT_EQ(d.stray, 0) << c.name << " at " << dpr;
      EXPECT_LE(d.most, 112) << c.name << " at " << dpr;
    }
  }
}

// A disc added to an outline turns the way QPainterPath's own ellipse does,
// so where it overlaps another part of a winding-filled outline nothing
// cancels out into a hole.
TEST(SmallShapes, AddedDiscsJoinAWindingOutline) {
  const auto filled = [](bool ours) {
    return draw(1, [ours](QPainter& p) {
      QPainterPath path;
      path.moveTo(10, 28);
      path.lineTo(40, 28);
      path.lineTo(40, 36);
      path.lineTo(10, 36);
      path.closeSubpath();
      if (ours) {
        addDisc(path, {40, 32}, 8, 1);
      } else {
        path.addEllipse(QPointF(40, 32), 8, 8);
      }
      path.setFillRule(Qt::WindingFill);
      p.fillPath(path, Qt::black);
    });
  };
  const QImage ours = filled(true);
  EXPECT_EQ(qAlpha(ours.pixel(38, 32)), 255) << "the overlap stays filled";
  EXPECT_EQ(compare(ours, filled(false)).stray, 0);
}

// Strokes filled as one shape cover what they cover one by one, whichever
// way each runs: a stroke turned the other way would cancel the crossing
// out into a hole. Where an opaque colour is laid once or twice only the
// antialiased edges where the strokes cross may differ.
TEST(SmallShapes, StrokesFilledAsOneCoverTheirCrossing) {
  const std::array<QLineF, 4> lines = {QLineF(8, 8, 56, 56), QLineF(56, 8, 8, 56), QLineF(44, 60, 44, 4),
                                       QLineF(20, 20, 20, 20)};
  const QImage once = draw(1, [&](QPainter& p) { fillStrokes(p, lines.data(), 4, 5, Qt::black); });
  const QImage each = draw(1, [&](QPainter& p) {
    for (const QLineF& line : lines) fillStroke(p, line.p1(), line.p2(), 5, Qt::black);
  });
  for (const QPoint crossing : {QPoint(32, 32), QPoint(44, 44), QPoint(44, 20)}) {
    EXPECT_EQ(qAlpha(once.pixel(crossing)), 255) << "the crossing stays filled";
  }
  const Difference d = compare(once, each);
  EXPECT_EQ(d.stray, 0);
  EXPECT_NEAR(d.ours, d.theirs, 2);
}

TEST(SmallShapes, CornersFollowTheSizeOnTheDevice) {
  EXPECT_LT(cornersFor(2), cornersFor(8));
  EXPECT_LT(cornersFor(8), cornersFor(60));
  for (double r : {0.5, 2.0, 10.0, 100.0}) {
    const int n = cornersFor(r);
    EXPECT_LE(r * (1 - std::cos(3.14159265358979 / n)), 0.1 + 1e-9) << r;
  }
}

}  // namespace
}  // namespace vamsu::app
