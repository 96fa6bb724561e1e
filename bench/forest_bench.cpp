#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "app/data/focusmodel/Moment.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/tree/ForestSection.h"
#include "app/ui/tree/LandPainter.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

// One frame of the forest section on the wide layout (1200 px): the
// landscape under a noon sky with a full meadow and 12 swaying course trees
// of mixed growth and age, each a real tree view placed as the section
// places it, the clock moved on a 60 Hz frame between frames. Beside it the
// baseline of clearing the same picture. The budget is half a 60 Hz frame.
namespace {

using namespace vamsu;
using namespace vamsu::app;
using namespace vamsu::app::tree;

class HandClock final : public Clock {
 public:
  std::int64_t nowMicros() const override { return now; }
  std::int64_t now = microsOf(localMoment(QDate(2026, 6, 21), 13, 0, 0));
};

// Timers fired by hand, one frame at a time.
class HandTimers final : public TimerSource {
 public:
  TimerId start(std::chrono::milliseconds, std::function<void()> fire) override {
    pending[++last] = std::move(fire);
    return last;
  }
  void cancel(TimerId id) override { pending.erase(id); }
  void fireAll() {
    auto due = std::move(pending);
    pending.clear();
    for (auto& [id, fire] : due) fire();
  }
  std::map<TimerId, std::function<void()>> pending;
  TimerId last = 0;
};

class Landscape final : public QWidget {
 public:
  using QWidget::QWidget;
  LandPainter::Params params;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    LandPainter(params).paint(canvas, size());
  }
};

constexpr int kWidth = 1200;

void BM_ClearForestImage(benchmark::State& state) {
  QImage image(kWidth, 310, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(AppColors::light().background);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ClearForestImage)->Unit(benchmark::kMicrosecond);

void BM_ForestFrame(benchmark::State& state) {
  const AppColors& c = AppColors::light();
  HandClock clock;
  HandTimers timers;
  std::vector<QString> ids;
  std::vector<TreeState> states;
  for (int k = 0; k < 12; ++k) {
    ids.push_back(QStringLiteral("vak-%1").arg(k));
    TreeState s;
    s.growth = 0.15 + 0.85 * (k % 6) / 5.0;
    s.age = (k % 4) / 3.0;
    s.weekMet = k % 2 == 0;
    s.weeksMet = k % 5;
    s.fresh = k % 3;
    states.push_back(s);
  }
  const ForestPlan plan = ForestPlan::of(ids, states, kWidth, true);
  const double H = plan.stackHeight(true);

  Landscape scene;
  scene.resize(kWidth, static_cast<int>(H));
  LandPainter::Params& p = scene.params;
  p.sky = localMoment(QDate(2026, 6, 21), 13, 0, 0);
  p.left = plan.L;
  p.width = plan.d;
  p.height = plan.a;
  p.colourWith(c);
  p.meadow = {1, 1, 0, 0};
  p.weights = {1};
  p.colours = {std::nullopt};
  for (int k = 0; k < 12; ++k) {
    p.weights.push_back(1);
    p.colours.push_back(c.course(k));
  }
  for (const ForestSpot& spot : plan.spots) {
    CourseTree::Config config;
    config.code = ids[spot.index];
    config.state = states[spot.index];
    config.color = courseColor(spot.index);
    config.size = spot.size;
    config.animate = true;
    config.fit = 0.55;
    config.haze = spot.haze();
    auto* tree = new CourseTree(config, &scene);
    tree->useTime(clock, timers);
    tree->move(spot.treeAt(H));
  }
  scene.setAttribute(Qt::WA_DontShowOnScreen);
  scene.show();
  QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
  double seconds = 0;
  for (auto _ : state) {
    clock.now += 16'667;
    timers.fireAll();  // the shared frame: every tree reads the clock
    p.clock = seconds += 1.0 / 60;
    image.fill(c.background);
    scene.render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_ForestFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
