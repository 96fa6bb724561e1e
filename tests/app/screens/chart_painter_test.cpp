/*
 * Checks the study chart by listing what the painter draws instead of comparing pixels. paint()
 * runs a StudyChartPainter on a Recording, whose engine turns draw calls into shapes, and the
 * tests filter these by kind and colour to measure bars, grid lines, trend segments and dots. The
 * fixed colours tell grid from trend, as both arrive as lines. The day strip is painted on a real
 * image instead, because its blend shows only in pixels.
 */
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "app/ui/chart/DayStrip.h"
#include "app/ui/chart/StudyChartPainter.h"

namespace vamsu::app {
namespace {

// A paint device that keeps what is drawn on it: rectangles and paths as
// their bounds, lines, and ellipses, each with the brush or pen colour.
class Recording final : public QPaintDevice {
 public:
  struct Shape {
    enum Kind { Rect, Line, Ellipse } kind;
    QRectF box;  // a line's ends as its top left and bottom right
    QColor color;
  };

  Recording(int w, int h) : w_(w), h_(h), engine_(this) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<Shape> shapes;

  // Keeps the order of drawing, on which checks such as bars[0] and dots.back() depend.
  std::vector<Shape> of(Shape::Kind kind) const {
    std::vector<Shape> out;
    for (const Shape& s : shapes) {
      if (s.kind == kind) out.push_back(s);
    }
    return out;
  }

 protected:
  // At 96 dpi and a pixel ratio of 1, one unit in the painter is one unit on the device, so the
  // expected numbers need no scaling.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return w_;
      case PdmHeight: return h_;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      case PdmDepth: return 32;
      default: return 1;
    }
  }

 private:
  // Claims all features so that QPainter hands shapes over without emulating any of them. The
  // engine keeps just the brush and pen colours from the painter's state; a transform, clip or
  // opacity set on the painter leaves no trace in the shapes.
  class Engine final : public QPaintEngine {
   public:
    explicit Engine(Recording* device) : QPaintEngine(AllFeatures), device_(device) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The state carries flags for what changed, so the other colour has to stay as it was. A NoPen
    // becomes an invalid colour, which cannot equal kLine or kGrid.
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyBrush) brush_ = state.brush().color();
      if (state.state() & DirtyPen) pen_ = state.pen().style() == Qt::NoPen ? QColor() : state.pen().color();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return User; }
    void drawRects(const QRectF* rects, int count) override {
      for (int i = 0; i < count; ++i) device_->shapes.push_back({Shape::Rect, rects[i], brush_});
    }
    // A path is filed as a Rect by its bounds, so a bar is counted the same way whether it comes
    // as a rectangle or as a path.
    void drawPath(const QPainterPath& path) override {
      device_->shapes.push_back({Shape::Rect, path.boundingRect(), brush_});
    }
    void drawLines(const QLineF* lines, int count) override {
      // The box is not normalised: a line that rises to the right has a negative height. top() and
      // left() therefore give its first point, not its smallest values.
      for (int i = 0; i < count; ++i) device_->shapes.push_back({Shape::Line, QRectF(lines[i].p1(), lines[i].p2()), pen_});
    }
    void drawEllipse(const QRectF& r) override { device_->shapes.push_back({Shape::Ellipse, r, brush_}); }
    // Polygons are dropped, as are pixmaps above, so no test can count them.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

   private:
    Recording* device_;
    QColor brush_, pen_;
  };

  int w_, h_;
  // Mutable because paintEngine() is const in QPaintDevice but has to return a pointer through
  // which the painter changes the engine.
  mutable Engine engine_;
};

const QColor kLine(10, 10, 10);
const QColor kGrid(200, 200, 200);
const QColor kPart(0, 120, 255);

// With 0 minutes the step has no part and so no bar, yet it still counts as a step and brings up
// the grid.
ChartStep step(double left, double right, double minutes) {
  ChartStep s;
  s.left = left;
  s.right = right;
  if (minutes > 0) s.parts.push_back({kPart.rgba(), minutes, QStringLiteral("A")});
  return s;
}

// The painter is ended before the device passes to the caller, since a painter must not stay
// active on a device it no longer outlives safely.
std::unique_ptr<Recording> paint(const StudyChartPainter& painter, int w = 200, int h = 124) {
  auto device = std::make_unique<Recording>(w, h);
  QPainter p(device.get());
  painter.paint(p, QSizeF(w, h));
  p.end();
  return device;
}

// A grid row is drawn as many short dashes at one height. The set folds them together, so its size
// is the number of rows.
std::set<double> gridRows(const std::unique_ptr<Recording>& r) {
  std::set<double> ys;
  for (const auto& s : r->of(Recording::Shape::Line)) {
    if (s.color == kGrid) ys.insert(s.box.top());
  }
  return ys;
}

// The hour lines thin out as the scale grows. A top of 60 gives one row, at the upper inset of 4;
// a top of 240 gives four rows, one per hour; a top of 300 gives only 120 and 240. An empty list
// of steps draws nothing, not even the grid.
TEST(StudyChartPainting, NothingWithoutStepsAndHourLinesByTheScale) {
  EXPECT_TRUE(paint({{}, 60, kLine, kGrid, std::nullopt})->shapes.empty());
  EXPECT_EQ(gridRows(paint({{step(0, 20, 0)}, 60, kLine, kGrid, std::nullopt})), (std::set<double>{4}));
  const double h = 124;
  const auto y = [h](double minutes, double top) { return StudyChartPainter::yOf(minutes, top, h); };
  EXPECT_EQ(gridRows(paint({{step(0, 20, 0)}, 300, kLine, kGrid, std::nullopt})),
            (std::set<double>{y(120, 300), y(240, 300)}));
  EXPECT_EQ(gridRows(paint({{step(0, 20, 0)}, 240, kLine, kGrid, std::nullopt})).size(), 4u);
  // Dashes of 2 every 6 across the width.
  const auto one = paint({{step(0, 20, 0)}, 60, kLine, kGrid, std::nullopt}, 20);
  std::vector<double> starts;
  for (const auto& s : one->of(Recording::Shape::Line)) {
    if (s.color == kGrid) starts.push_back(s.box.left());
  }
  EXPECT_EQ(starts, (std::vector<double>{0, 6, 12, 18}));
}

TEST(StudyChartPainting, BarsKeepTheirInsets) {
  const auto r = paint({{step(0, 21, 60), step(30, 50, 60), step(60, 63, 60)}, 60, kLine, kGrid, std::nullopt});
  const auto bars = r->of(Recording::Shape::Rect);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_NEAR(bars[0].box.left(), 3.36, 1e-9);
  EXPECT_NEAR(bars[0].box.right(), 21 - 3.36, 1e-9);
  EXPECT_NEAR(bars[1].box.left(), 31.5, 1e-9);
  EXPECT_NEAR(bars[2].box.left(), 60, 1e-9);
  EXPECT_NEAR(bars[2].box.width(), 3, 1e-9);
  // The top value sits 4 below the top edge, 0 one above the bottom.
  EXPECT_NEAR(bars[0].box.top(), 4, 1e-9);
  EXPECT_NEAR(bars[0].box.bottom(), 123, 1e-9);
}

TEST(StudyChartPainting, APickDimsTheOthersAndMarksItsPoint) {
  std::vector<ChartStep> steps;
  for (int i = 0; i < 5; ++i) steps.push_back(step(i * 20, i * 20 + 20, 30));
  const auto r = paint({steps, 60, kLine, kGrid, 2});
  const auto bars = r->of(Recording::Shape::Rect);
  ASSERT_EQ(bars.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(bars[static_cast<std::size_t>(i)].color.alphaF(), i == 2 ? 1 : 0.35, 0.01) << i;
  const auto dots = r->of(Recording::Shape::Ellipse);
  ASSERT_FALSE(dots.empty());
  EXPECT_NEAR(dots.back().box.width(), 9, 1e-9);
  // Step 2 runs from 40 to 60, so its marker is centred on 50. It is found with back(), which
  // requires the marker to be drawn after the other dots.
  EXPECT_NEAR(dots.back().box.center().x(), 50, 1e-9);
  // 20 apart: every point above the base gets a small dot, the last a 3.
  int small = 0;
  for (const auto& d : dots) small += std::abs(d.box.width() - 4.4) < 1e-9;
  // Five steps give five small dots, so the picked step has one as well as its marker of 9.
  EXPECT_EQ(small, 5);
  // A pick beyond the last step dims every bar and marks nothing.
  const auto beyond = paint({steps, 60, kLine, kGrid, 7});
  for (const auto& b : beyond->of(Recording::Shape::Rect)) EXPECT_NEAR(b.color.alphaF(), 0.35, 0.01);
  for (const auto& d : beyond->of(Recording::Shape::Ellipse)) EXPECT_LT(d.box.width(), 9);
}

TEST(StudyChartPainting, OneStepHasNoSegmentAndAThreeDot) {
  ChartStep general = step(0, 40, 0);
  general.general = 30;
  const auto r = paint({{general}, 60, kLine, kGrid, std::nullopt});
  EXPECT_TRUE(r->of(Recording::Shape::Rect).empty());
  // Grid dashes are lines too, so the check is on the colour: a single point has no neighbour to
  // be linked to.
  for (const auto& l : r->of(Recording::Shape::Line)) EXPECT_NE(l.color, kLine);
  const auto dots = r->of(Recording::Shape::Ellipse);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_NEAR(dots[0].box.width(), 6, 1e-9);
  // General minutes lift the point though no bar is drawn.
  EXPECT_NEAR(dots[0].box.center().y(), StudyChartPainter::yOf(30, 60, 124), 1e-9);
}

TEST(StudyChartPainting, TheTrendIsDrawnAsSegmentsInsideTheBox) {
  std::vector<ChartStep> steps;
  // The steps run from x = -100 to 300 with 5 to 24 minutes. Each has a bar to draw, so a count of
  // ten bars comes from the box alone.
  for (int i = -5; i < 15; ++i) steps.push_back(step(i * 20, i * 20 + 20, 10 + i));
  const auto r = paint({steps, 60, kLine, kGrid, std::nullopt});
  int segments = 0;
  for (const auto& l : r->of(Recording::Shape::Line)) segments += l.color == kLine;
  // Ten steps lie in the 200-wide box: their nine links and the two that
  // cross its edges.
  EXPECT_EQ(segments, 11);
  EXPECT_EQ(r->of(Recording::Shape::Rect).size(), 10u);
}

TEST(DayStripPainting, OneColourFillsAndTwoBlendInTheMiddleHalf) {
  QImage image(100, 4, QImage::Format_ARGB32);
  {
    QPainter p(&image);
    StripPainter{{QColor(255, 0, 0)}}.paint(p, QRectF(0, 0, 100, 4));
  }
  EXPECT_EQ(image.pixelColor(0, 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(99, 2), QColor(255, 0, 0));
  {
    QPainter p(&image);
    StripPainter{{QColor(0, 0, 0), QColor(255, 255, 255)}}.paint(p, QRectF(0, 0, 100, 4));
  }
  EXPECT_EQ(image.pixelColor(10, 2), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(90, 2), QColor(255, 255, 255));
  EXPECT_NEAR(image.pixelColor(50, 2).red(), 128, 6);
  // One hour of focus: that hour in full course colour at 0.75, the rest track.
  DayShape shape;
  shape.hours[9] = 30;
  const auto colors = DayStrip::hourColors(shape, QColor(0, 0, 200), QColor(200, 200, 200));
  EXPECT_EQ(colors[0], QColor(200, 200, 200));
  // Both blues are 200, so the mix stays at 200. The course colour has no red, so a quarter of the
  // track's 200 is left there, which is 50.
  EXPECT_EQ(colors[9].blue(), std::lround(200 * 0.25 + 200 * 0.75));
  EXPECT_EQ(colors[9].red(), std::lround(200 * 0.25));
}

}  // namespace
}  // namespace vamsu::app
