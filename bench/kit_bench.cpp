// The kit gallery as it shows in a 1200×800 window at pixel ratio 2, and the
// 25 icons at 24 px, each painted into an image, beside a bare fill of the
// same image (the baseline, in the same run).
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "app/ui/kit/KitGallery.h"
#include "app/ui/paint/AppIcons.h"
#include "app/ui/theme/AppTheme.h"

namespace {

using namespace vamsu::app;

// Takes a size in logical pixels and allocates twice that each way, so 1200×800 becomes 2400×1600,
// while painters keep working in logical coordinates. The pixels start uninitialised, which is why
// each loop fills the image before painting.
QImage target(QSize logical) {
  QImage image(logical * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  return image;
}

void BM_BareFill(benchmark::State& state) {
  QImage image = target({1200, 800});
  for (auto _ : state) {
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);

void BM_GalleryFrame(benchmark::State& state) {
  QWidget window;
  window.resize(1200, 800);
  AppTheme::apply(&window, Brightness::Light);
  auto* gallery = new KitGallery(&window);
  gallery->resize(window.size());
  window.show();
  // Handles the events that showing the window posted before the timing starts, so that first-time
  // setup weighs less on the measured frames.
  QApplication::processEvents();
  QImage image = target({1200, 800});
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    // DrawChildren is what brings in the gallery, since it is a child of the window being
    // rendered.
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMillisecond);

void BM_IconsFill(benchmark::State& state) {
  QImage image = target({25 * 24, 24});
  for (auto _ : state) {
    image.fill(Qt::transparent);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_IconsFill)->Unit(benchmark::kMicrosecond);

void BM_Icons(benchmark::State& state) {
  QImage image = target({25 * 24, 24});
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (const AppIcons icon : allIcons()) {
      IconPainter{icon, Qt::black}.paint(painter, 24);
      // The shifts add up: the first icon stands at x = 0, the second at 24, the 25th at 576 in
      // the 600 wide strip. The new painter of the next pass starts at 0 again.
      painter.translate(24, 0);
    }
  }
}
BENCHMARK(BM_Icons)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is built, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
