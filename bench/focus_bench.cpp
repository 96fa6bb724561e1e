// A frame of the focus card's hush glide and a frame of a time wheel's
// glide, each as it shows in a 390×844 window at pixel ratio 2, beside a
// bare fill of the same image (the baseline, in the same run). A 60 Hz
// frame leaves 16.7 ms; each should stay within a quarter of it.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "app/ui/focus/FocusCardFrame.h"
#include "app/ui/focus/FocusDark.h"
#include "app/ui/focus/FocusGlyphs.h"
#include "app/ui/focus/FocusRoundButton.h"
#include "app/ui/focus/TimeWheel.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"

namespace {

using namespace vamsu::app;
using namespace std::chrono_literals;

QImage target() {
  QImage image(QSize(390, 844) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  return image;
}

// Runs the event loop (and so the system timers) for a while.
void runFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void render(QWidget& window, QImage& image) {
  image.fill(Qt::black);
  QPainter painter(&image);
  window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void BM_BareFill(benchmark::State& state) {
  QImage image = target();
  for (auto _ : state) {
    image.fill(Qt::black);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);

void BM_HushGlideFrame(benchmark::State& state) {
  QWidget window;
  window.resize(390, 844);
  AppTheme::apply(&window, Brightness::Dark);
  auto* frame = new FocusCardFrame(&window);
  frame->resize(window.size());
  frame->setVisual(new FocusRing({.size = 220, .progress = 0.4}));
  frame->setClock(new KitLabel(QStringLiteral("24:13"), [](const QWidget* w) { return ThemeX::ty(w).clock(); }));
  frame->setSub(QStringLiteral("Blok 1 van 2 · Hoofdstuk 4"));
  FocusRoundLook look;
  look.label = QStringLiteral("Uittikken");
  look.icon = FocusIcon::of(AppIcons::lock, 20, role(&AppColors::accent));
  frame->setButton(new FocusRoundButton(look, [] {}));
  window.show();
  FocusDark::setInView(true);
  frame->setDark(true);
  // Six seconds of rest, then halfway into the 800 ms glide.
  runFor(FocusCardFrame::kRestMs + FocusCardFrame::kHushMs / 2);
  state.counters["hush"] = frame->hushValue();
  QImage image = target();
  for (auto _ : state) render(window, image);
}
BENCHMARK(BM_HushGlideFrame)->Unit(benchmark::kMillisecond);

void BM_TimeWheelGlideFrame(benchmark::State& state) {
  QWidget window;
  window.resize(390, 844);
  AppTheme::apply(&window, Brightness::Dark);
  auto* wheel = new TimeWheel(25min, {}, 60, std::nullopt, &window);
  wheel->move((390 - wheel->width()) / 2, 200);
  window.show();
  QApplication::processEvents();
  wheel->setValue(250min);
  runFor(TimeWheel::kGlideMs / 2);
  QImage image = target();
  for (auto _ : state) render(window, image);
}
BENCHMARK(BM_TimeWheelGlideFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qunsetenv("VAMSU_TEST");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
