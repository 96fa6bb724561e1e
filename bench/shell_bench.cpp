// The shell's first frame in a 1200×800 window at pixel ratio 2 (building
// it over the study of ten years, laying it out and painting it), and a tab
// switch with its repaint, beside a bare fill of the same image in the same
// run. Targets: the first frame within one frame at 60 Hz (16.7 ms), the tab
// switch within half of one.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/json/Json.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/theme/AppTheme.h"
#include "bench/BenchSupport.h"
#include "bench/TenYearStudy.h"
#include "platform/files/FileSystem.h"
#include "platform/memory/HeapTuning.h"

using namespace vamsu;
using namespace vamsu::app;
using namespace vamsu::bench;

namespace {

QImage target() {
  QImage image(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  return image;
}

struct Study {
  QTemporaryDir dir;
  StillTimers timers;
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<FileMemory> memory;
  std::unique_ptr<AppStore> store;

  bool open() {
    FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), bench::tenYearStudy());
    auto opened = LocalBackend::open(localServices(dir.path(), timers));
    finish(opened);
    if (!opened.hasValue()) return false;
    backend = opened.value();
    memory = std::make_unique<FileMemory>([this] { return dir.path(); });
    store = std::make_unique<AppStore>(*backend, *memory, Clock::system(), timers);
    finish(store->loadAll());
    return true;
  }
};

void paint(QWidget& window, QImage& image) {
  image.fill(Qt::white);
  QPainter painter(&image);
  window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// One switch to the settings tab with the repaint that shows it; its own
// function so that an instruction count (callgrind) can find it.
[[gnu::noinline]] void switchToSettings(shell::Shell& shell, QWidget& window, QImage& image) {
  shell.select(4);
  paint(window, image);
}

void BM_ShellFirstFrameAndTabSwitch(benchmark::State& state) {
  Study study;
  if (!study.open()) {
    state.SkipWithError("open failed");
    return;
  }
  QWidget window;
  window.resize(1200, 800);
  AppTheme::apply(&window, Brightness::Light);
  StoreScope scope(*study.store, &window);
  auto* frame = new PhoneFrame(new QWidget, &window);
  frame->resize(window.size());
  window.show();
  QApplication::processEvents();
  QImage image = target();

  double bare = 0, first = 0, firstSwitch = 0, tab = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
    bare += msSince(t);

    t = Ticks::now();
    auto* shell = new shell::Shell(frame->page());
    shell->setGeometry(frame->page()->rect());
    shell->show();
    paint(window, image);
    first += msSince(t);

    // The settings page is made on the first switch to it; the figure is
    // a switch between two built pages.
    t = Ticks::now();
    shell->select(4);
    paint(window, image);
    firstSwitch += msSince(t);
    shell->select(0);
    paint(window, image);

    t = Ticks::now();
    switchToSettings(*shell, window, image);
    tab += msSince(t);

    delete shell;
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters["first_frame_ms"] = first / n;
  state.counters["tab_switch_ms"] = tab / n;
  state.counters["first_settings_ms"] = firstSwitch / n;
  state.counters["first_ratio"] = first / bare;
  state.counters["tab_ratio"] = tab / bare;
}
BENCHMARK(BM_ShellFirstFrameAndTabSwitch)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  // As the app runs.
  vamsu::tuneHeaps();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
