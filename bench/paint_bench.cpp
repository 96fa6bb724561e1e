/*
 * Drives the painters straight onto raster images, without widgets, and times each pass. The
 * landscape and tree loops set their parameters up once, then refill the image, move the painter's
 * clock on by a sixtieth of a second and paint with a fresh QPainter. The clearing loops use
 * images of the same sizes, so the cost of the refill can be read beside them. The leaf loops
 * share one template whose flag picks the way of filling, and they paint on without clearing.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/paint/DirectFill.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/tree/LandPainter.h"
#include "app/ui/tree/TreePainter.h"

// One frame of the forest's landscape and one of its largest moving tree,
// beside the baseline of clearing the same image. The budget: the landscape
// and up to 12 swaying trees in half a 60 Hz frame.
namespace {

using namespace vamsu::app;
using namespace vamsu::app::tree;

// A fixed date and hour, so the sky asked for does not depend on when the benchmark runs.
Moment noon() { return localMoment(QDate(2026, 6, 21), 13, 0, 0); }

void BM_ClearLandscapeImage(benchmark::State& state) {
  QImage image(1200, 350, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(AppColors::light().background);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ClearLandscapeImage)->Unit(benchmark::kMicrosecond);

void BM_Landscape(benchmark::State& state) {
  const AppColors& c = AppColors::light();
  LandPainter::Params p;
  p.sky = noon();
  p.width = 1200;
  p.height = 250;
  p.colourWith(c);
  p.meadow = {1, 1, 0.2, 0};
  p.weights = {1, 1, 1};
  p.colours = {std::nullopt, c.course(0), c.course(3)};
  QImage image(1200, 350, QImage::Format_ARGB32_Premultiplied);
  double clock = 0;
  for (auto _ : state) {
    image.fill(c.background);
    // The animation time moves by a fixed step, not by measured time, so a slow pass skips
    // nothing.
    p.clock = clock += 1.0 / 60;
    QPainter canvas(&image);
    LandPainter(p).paint(canvas, image.size());
    // Ends the painting before the pixels are handed over, so all of its work is done by then.
    canvas.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_Landscape)->Unit(benchmark::kMicrosecond);

void BM_ClearTreeImage(benchmark::State& state) {
  QImage image(265, 265, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(AppColors::light().background);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ClearTreeImage)->Unit(benchmark::kMicrosecond);

void BM_OldMovingTree(benchmark::State& state) {
  const AppColors& c = AppColors::light();
  TreePainter::Params p;
  // Only the address is kept, so the shape must stay alive for the whole loop.
  p.shape = &TreeShape::of("vak-7");
  p.state.growth = 1;
  p.state.age = 1;
  p.state.weekMet = true;
  p.state.weeksMet = 6;
  p.state.fresh = 2;
  p.colourWith(c, c.course(0));
  p.moving = true;
  p.sky = localMoment(QDate(2026, 6, 21), 21, 0, 0);  // late day: squirrel, nest and fireflies
  QImage image(265, 265, QImage::Format_ARGB32_Premultiplied);
  double clock = 20;
  for (auto _ : state) {
    image.fill(c.background);
    p.clock = clock += 1.0 / 60;
    QPainter canvas(&image);
    TreePainter(p).paint(canvas, QSizeF(265, 265));
    canvas.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_OldMovingTree)->Unit(benchmark::kMicrosecond);

// 172 leaves of a front-row tree, 22 px long, at turns all round: filled
// directly against QPainter's own fill of the same outlines.
std::vector<QPointF> leafOutline(double length, double ratio) {
  // Two quadratic curves joined at the tip, with control points at 0.46 of the length and the
  // ratio times the length to either side. For length 22 and ratio 0.35 the first step, t = 0.2,
  // gives about (4.12, -2.46).
  std::vector<QPointF> out{QPointF(0, 0)};
  for (int k = 1; k <= 5; ++k) {
    const double t = k / 5.0;
    out.emplace_back(2 * (1 - t) * t * 0.46 * length + t * t * length, -2 * (1 - t) * t * ratio * length);
  }
  // The way back from the tip stops at t = 0.8, because t = 1 would repeat the starting point; the
  // outline has 10 points and the fill closes it.
  for (int k = 1; k < 5; ++k) {
    const double t = k / 5.0;
    out.emplace_back((1 - t) * (1 - t) * length + 2 * (1 - t) * t * 0.46 * length, 2 * (1 - t) * t * ratio * length);
  }
  return out;
}

template <bool direct>
void leaves(benchmark::State& state) {
  QImage image(265, 265, QImage::Format_ARGB32_Premultiplied);
  // Filled once, outside the timing, so later passes paint over the leaves of earlier ones.
  image.fill(AppColors::light().background);
  const std::vector<QPointF> outline = leafOutline(22, 0.35);
  const QPolygonF polygon(QList<QPointF>(outline.begin(), outline.end()));
  const QColor colour(0x4F, 0x7A, 0x3A);
  double turn = 0;
  for (auto _ : state) {
    QPainter canvas(&image);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(colour);
    // Built in both variants, so its setup weighs on both times alike.
    DirectFill fill(canvas);
    for (int i = 0; i < 172; ++i) {
      // Rows of 13 leaves, each turned about its stem. The last, i = 171, stands at (70, 222), and
      // with stems between 40 and 222 a 22 px leaf stays inside the image at any angle. The turn
      // carries over into the next pass.
      QTransform where;
      where.translate(40 + (i % 13) * 15, 40 + (i / 13) * 14);
      where.rotate(turn += 7.3);
      if (direct) {
        fill.fill(outline.data(), static_cast<int>(outline.size()), where, qPremultiply(colour.rgba()));
      } else {
        // Replaces the previous leaf's transform instead of adding to it.
        canvas.setWorldTransform(where);
        canvas.drawPolygon(polygon);
      }
    }
  }
}
void BM_LeavesWithQPainter(benchmark::State& state) { leaves<false>(state); }
BENCHMARK(BM_LeavesWithQPainter)->Unit(benchmark::kMicrosecond);
void BM_LeavesFilledDirectly(benchmark::State& state) { leaves<true>(state); }
BENCHMARK(BM_LeavesFilledDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
