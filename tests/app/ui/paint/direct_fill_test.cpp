#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/ui/paint/DirectFill.h"

namespace vamsu::app {
namespace {

QImage blank(QImage::Format format, QSize size = QSize(64, 64)) {
  QImage image(size, format);
  image.fill(QColor(0xF2, 0xEF, 0xE8));
  return image;
}

int largestDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return most;
}

// A leaf: two flattened quadratic arcs, as the trees fill them.
QPolygonF leaf() {
  QPolygonF out;
  out << QPointF(0, 0);
  for (int k = 1; k <= 8; ++k) {
    const double t = k / 8.0;
    out << QPointF(2 * (1 - t) * t * 0.46 + t * t, -2 * (1 - t) * t * 0.35);
  }
  for (int k = 1; k <= 8; ++k) {
    const double t = k / 8.0;
    out << QPointF((1 - t) * (1 - t) + 2 * (1 - t) * t * 0.46, 2 * (1 - t) * t * 0.35);
  }
  return out;
}

QTransform placed(QPointF at, double degrees, double size) {
  QTransform t;
  t.translate(at.x(), at.y());
  t.rotate(degrees);
  t.scale(size, size);
  return t;
}

struct Case {
  std::string name;
  QPolygonF polygon;
  QTransform where;
  QColor colour;
};

// Filled directly, each shape lands as QPainter's antialiased fill lands:
// leaves at any turn and size, slivers thinner than a pixel, edges on the
// pixel grid, translucent colours, on both kinds of image it takes.
TEST(DirectFill, LandsAsQPaintersAntialiasedFill) {
  std::vector<Case> cases;
  for (double turn : {0.0, 17.0, 90.0, 133.0, 251.0}) {
    for (double size : {3.0, 12.9, 27.5}) {
      cases.push_back({"leaf " + std::to_string(turn) + "° " + std::to_string(size), leaf(),
                       placed(QPointF(31.3, 30.7), turn, size), QColor(0x4F, 0x7A, 0x3A)});
    }
  }
  cases.push_back({"sliver", QPolygonF({QPointF(5, 10.2), QPointF(58, 13.7), QPointF(58, 14.1)}), QTransform(),
                   QColor(0x20, 0x20, 0x30)});
  cases.push_back({"grid square", QPolygonF(QRectF(10, 10, 20, 12)), QTransform(), QColor(0x90, 0x30, 0x30)});
  cases.push_back({"in the bottom right corner",
                   QPolygonF({QPointF(50.3, 40.2), QPointF(62.9, 52.1), QPointF(51.1, 62.9)}), QTransform(),
                   QColor(0x30, 0x60, 0x90)});
  cases.push_back({"translucent leaf", leaf(), placed(QPointF(20, 40), 40, 30), QColor(40, 90, 200, 120)});
  for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const Case& c : cases) {
      QImage ours = blank(format);
      QImage theirs = ours;
      {
        QPainter canvas(&ours);
        canvas.setRenderHint(QPainter::Antialiasing);
        DirectFill direct(canvas);
        ASSERT_TRUE(direct.ready());
        ASSERT_TRUE(direct.fill(c.polygon.constData(), static_cast<int>(c.polygon.size()), c.where,
                                qPremultiply(c.colour.rgba())))
            << c.name;
      }
      {
        QPainter canvas(&theirs);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setWorldTransform(c.where);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(c.colour);
        canvas.drawPolygon(c.polygon, Qt::WindingFill);
      }
      EXPECT_LE(largestDifference(ours, theirs), 4) << c.name << " on format " << format;
    }
  }
}

// Several polygons turning the same way fill as one shape with the winding
// rule: where they overlap the colour is laid once, as QPainter's winding
// fill of the same path lays it.
TEST(DirectFill, SeveralPolygonsFillAsOneWindingShape) {
  std::vector<QPointF> points = {QPointF(10.3, 20.1), QPointF(40.7, 20.1), QPointF(40.7, 34.6), QPointF(10.3, 34.6)};
  const int square = static_cast<int>(points.size());
  for (int k = 0; k < 48; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 48;
    points.emplace_back(38.2 + 11 * std::cos(a), 30.5 + 11 * std::sin(a));
  }
  const int ends[2] = {square, static_cast<int>(points.size())};
  const QColor colour(90, 60, 50, 200);
  QImage ours = blank(QImage::Format_ARGB32_Premultiplied);
  QImage theirs = ours;
  {
    QPainter canvas(&ours);
    canvas.setRenderHint(QPainter::Antialiasing);
    ASSERT_TRUE(DirectFill(canvas).fill(points.data(), ends, 2, QTransform(), qPremultiply(colour.rgba())));
  }
  {
    QPainter canvas(&theirs);
    canvas.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.begin() + square)));
    path.closeSubpath();
    path.addPolygon(QPolygonF(QList<QPointF>(points.begin() + square, points.end())));
    path.closeSubpath();
    canvas.fillPath(path, colour);
  }
  EXPECT_LE(largestDifference(ours, theirs), 4);
}

// Laid only above a device row, a shape shows what QPainter shows of it
// under a clip whose bottom edge maps to that row: the clip of a painter
// that only scales is whole rows, its edge rounded.
TEST(DirectFill, AboveARowAsUnderAClipToTheRowsAbove) {
  const QPolygonF shape({QPointF(8.3, 4.1), QPointF(30.6, 6.2), QPointF(26.2, 38.7), QPointF(11.4, 35.3)});
  for (double edge : {20.3, 20.5, 21.7}) {
    QTransform where;
    where.translate(2.25, 1.5);
    where.scale(1.5, 1.5);
    QImage ours = blank(QImage::Format_ARGB32_Premultiplied);
    QImage theirs = ours;
    {
      QPainter canvas(&ours);
      canvas.setRenderHint(QPainter::Antialiasing);
      DirectFill direct(canvas);
      const int row = qRound(where.map(QPointF(0, edge)).y());
      const int count = static_cast<int>(shape.size());
      ASSERT_TRUE(direct.fillOnDevice(shape.constData(), &count, 1, where * direct.worldToDevice(),
                                      qPremultiply(QColor(0x4B, 0x40, 0x3B).rgba()), row));
    }
    {
      QPainter canvas(&theirs);
      canvas.setRenderHint(QPainter::Antialiasing);
      canvas.setWorldTransform(where);
      canvas.setClipRect(QRectF(QPointF(-1e5, -1e5), QPointF(1e5, edge)));
      canvas.setPen(Qt::NoPen);
      canvas.setBrush(QColor(0x4B, 0x40, 0x3B));
      canvas.drawPolygon(shape, Qt::WindingFill);
    }
    EXPECT_LE(largestDifference(ours, theirs), 4) << edge;
  }
}

// A round-capped pen no wider than a pixel on the device is drawn as
// QPainter's raster engine draws it: a one-pixel line of that much ink.
// Lines at every slope, both ways round, through a leaf's turned and
// scaled transform, opaque and translucent; a wider pen is refused.
TEST(DirectFill, ThinLinesLandAsQPaintersThinPen) {
  struct Line {
    std::string name;
    QPointF from, to;
    double width;
    QTransform where;
    QColor colour;
  };
  std::vector<Line> lines;
  for (double turn : {0.0, 9.0, 45.0, 80.0, 90.0, 161.0, 233.0, 300.0}) {
    lines.push_back({"rib " + std::to_string(turn) + "°", QPointF(1.4, 0), QPointF(14.8, 0), 0.8,
                     placed(QPointF(31.3, 30.6), turn, 0.93), QColor(0xF2, 0xEF, 0xE8, 72)});
  }
  QTransform halfOpen = placed(QPointF(30.2, 29.7), 25, 1);
  halfOpen.scale(0.9, 0.9);
  lines.push_back({"scaled", QPointF(1.4, 0), QPointF(14.8, 0), 0.8, halfOpen, QColor(40, 40, 60)});
  lines.push_back({"backwards steep", QPointF(40.2, 50.7), QPointF(37.9, 12.2), 0.5, QTransform(),
                   QColor(0x4B, 0x40, 0x3B)});
  lines.push_back({"short", QPointF(20.3, 20.6), QPointF(22.9, 21.8), 1.0, QTransform(), QColor(10, 80, 30)});
  for (const Line& l : lines) {
    QImage ours = blank(QImage::Format_ARGB32_Premultiplied);
    QImage theirs = ours;
    {
      QPainter canvas(&ours);
      canvas.setRenderHint(QPainter::Antialiasing);
      DirectFill direct(canvas);
      ASSERT_TRUE(direct.line(l.from, l.to, l.width, l.where, qPremultiply(l.colour.rgba()))) << l.name;
    }
    {
      QPainter canvas(&theirs);
      canvas.setRenderHint(QPainter::Antialiasing);
      canvas.setWorldTransform(l.where);
      QPen pen(l.colour, l.width);
      pen.setCapStyle(Qt::RoundCap);
      canvas.setPen(pen);
      canvas.drawLine(l.from, l.to);
    }
    EXPECT_LE(largestDifference(ours, theirs), 4) << l.name;
  }

  QImage image = blank(QImage::Format_ARGB32_Premultiplied);
  QPainter canvas(&image);
  canvas.setRenderHint(QPainter::Antialiasing);
  DirectFill direct(canvas);
  EXPECT_FALSE(direct.line(QPointF(10, 10), QPointF(40, 20), 0.8, placed(QPointF(0, 0), 0, 1.5), 0xff000000));
  // A leaf squeezed as it opens is left to the outline of its stroke.
  QTransform squeezed = placed(QPointF(30.2, 29.7), 25, 1);
  squeezed.scale(0.9, 0.4);
  EXPECT_FALSE(direct.line(QPointF(1.4, 0), QPointF(14.8, 0), 0.8, squeezed, 0xff000000));
  EXPECT_FALSE(direct.line(QPointF(-3, 10), QPointF(40, 20), 0.8, QTransform(), 0xff000000));
}

// What it cannot lay exactly as QPainter would is left to QPainter: a
// painter that clips, dims or composes otherwise, an image of another
// kind, and a shape that reaches past the image.
TEST(DirectFill, LeavesToQPainterWhatItCannotLayExactly) {
  const std::vector<std::pair<std::string, std::function<void(QPainter&)>>> states = {
      {"clip", [](QPainter& p) { p.setClipRect(0, 0, 30, 30); }},
      {"opacity", [](QPainter& p) { p.setOpacity(0.5); }},
      {"composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
      {"no antialiasing", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing, false); }},
  };
  for (const auto& [name, set] : states) {
    QImage image = blank(QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    set(canvas);
    DirectFill direct(canvas);
    EXPECT_TRUE(direct.ready()) << name;
    EXPECT_FALSE(direct.readyNow()) << name;
  }
  QImage straight = blank(QImage::Format_ARGB32);
  QPainter onStraight(&straight);
  EXPECT_FALSE(DirectFill(onStraight).ready());

  QImage image = blank(QImage::Format_ARGB32_Premultiplied);
  const QImage before = image;
  QPainter canvas(&image);
  canvas.setRenderHint(QPainter::Antialiasing);
  DirectFill direct(canvas);
  const QPolygonF past = leaf();
  EXPECT_FALSE(direct.fill(past.constData(), static_cast<int>(past.size()), placed(QPointF(50, 30), 0, 20),
                           qPremultiply(QColor(Qt::black).rgba())));
  canvas.end();
  EXPECT_EQ(image, before);
}

// A widget painted into its window's image at an offset and a scale: the
// shape lands where the widget's own painter would put it.
TEST(DirectFill, FollowsAWidgetsPlaceInTheImageItIsPaintedInto) {
  class Leafy : public QWidget {
   public:
    bool direct = true;
    bool wasReady = false;

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter canvas(this);
      canvas.setRenderHint(QPainter::Antialiasing);
      canvas.scale(1.5, 1.5);
      const QPolygonF shape = leaf();
      const QTransform where = placed(QPointF(14, 12), 35, 18) * canvas.worldTransform();
      if (direct) {
        DirectFill fill(canvas);
        wasReady = fill.ready();
        fill.fill(shape.constData(), static_cast<int>(shape.size()), where, qPremultiply(QColor(Qt::darkGreen).rgba()));
        return;
      }
      canvas.setWorldTransform(where);
      canvas.setPen(Qt::NoPen);
      canvas.setBrush(QColor(Qt::darkGreen));
      canvas.drawPolygon(shape, Qt::WindingFill);
    }
  };
  QWidget window;
  window.resize(120, 90);
  auto* leafy = new Leafy;
  leafy->setParent(&window);
  leafy->setGeometry(37, 21, 60, 50);
  const auto paint = [&](bool direct) {
    leafy->direct = direct;
    QImage image = blank(QImage::Format_ARGB32_Premultiplied, QSize(240, 180));
    image.setDevicePixelRatio(2);
    window.render(&image);
    return image;
  };
  const QImage ours = paint(true);
  ASSERT_TRUE(leafy->wasReady);
  const QImage theirs = paint(false);
  EXPECT_LE(largestDifference(ours, theirs), 4);
  EXPECT_NE(ours, blank(QImage::Format_ARGB32_Premultiplied, QSize(240, 180)));
}

}  // namespace
}  // namespace vamsu::app
