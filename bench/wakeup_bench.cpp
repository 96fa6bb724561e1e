// How often the app wakes for a timer: the real root (store, backend with
// its 2 s watch, lifecycle with its wake poll, day watch, first screen) over
// a study folder of real files, on fake time that starts at an arbitrary
// millisecond, for 60 s. A wake-up is a moment at which one or more timers
// fire; timers due at the same moment wake the process once.
//
//   idle       the app with nothing running: the baseline of the run
//   session    one app-only focus session running and nothing else
//
// Counters per 60 s: wakeups (distinct moments), firings (timer callbacks,
// what the wake-ups would be if no two timers ever shared a moment), and
// for the session its wake-ups against the idle app's.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

#include "app/data/device/FileMemory.h"
#include "app/data/device/ThemeSetting.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/root/VamsuApp.h"
#include "platform/files/FileSystem.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"

namespace {

using namespace vamsu;
using namespace vamsu::app;
using namespace std::chrono_literals;

// The timers of the whole app, counted where they fire.
class CountingTimers final : public TimerSource {
 public:
  explicit CountingTimers(testing::FakeTime& time) : time_(time) {}

  TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    return time_.start(delay, [this, fire = std::move(fire)] {
      moments.insert(time_.nowMicros());
      ++firings;
      fire();
    });
  }
  void cancel(TimerId id) override { time_.cancel(id); }

  void reset() {
    moments.clear();
    firings = 0;
  }

  std::set<std::int64_t> moments;
  std::int64_t firings = 0;

 private:
  testing::FakeTime& time_;
};

void turn() {
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
}

struct Figures {
  double wakeups = 0;
  double firings = 0;
};

// 10 June 2024, 14:07:43.611 in Amsterdam: no whole second, far from midnight.
constexpr std::int64_t kStartMicros = 1'718'021'263'611'000;

Figures measure(bool session) {
  QTemporaryDir dir;
  QFile study(dir.filePath("vamsu.json"));
  study.open(QIODevice::WriteOnly);
  study.write(R"({"version": 1, "tables": {
    "programs": [{"id": "p", "name": "Vwo 5", "years": 1}],
    "courses": [{"id": "wi", "program_id": "p", "name": "Wiskunde"}]}})");
  study.close();

  testing::FakeTime time(kStartMicros);
  testing::FakeSleepClock sleep;
  CountingTimers timers(time);
  BackendServices services;
  services.files = &FileSystem::real();
  services.clock = &time;
  services.timers = &timers;
  services.nudge = &DownloadNudge::processWide();
  services.dataFolder = dir.path();
  services.support = dir.path();
  services.cloudAllowed = false;

  auto opening = LocalBackend::open(services);
  for (int i = 0; i < 2000 && !opening.isDone(); ++i) turn();
  auto backend = opening.value();
  FileMemory memory([path = dir.path()] { return path; });
  RootServices root;
  root.clock = &time;
  root.timers = &timers;
  root.sleep = &sleep;
  root.languages = [] { return QStringList{QStringLiteral("nl")}; };
  auto app = std::make_unique<VamsuApp>(backend, memory, std::nullopt,
                                        std::make_unique<ThemeSetting>(ThemeChoice::Light, std::nullopt, &memory),
                                        nullptr, root);
  app->resize(1200, 800);
  app->show();
  for (int i = 0; i < 50; ++i) turn();

  // Whatever the opening and the start leave to settle, settles first.
  time.advance(137ms);
  if (session) {
    auto started = app->store().startFocus(QStringLiteral("wi"));
    for (int i = 0; i < 2000 && !started.isDone(); ++i) turn();
    if (!app->store().ownSession()) std::abort();
  }
  for (int i = 0; i < 50; ++i) {
    time.advance(100ms);
    turn();
  }

  timers.reset();
  // Steps of a millisecond would be exact too: the fake fires every timer at
  // its own due moment whatever the step.
  for (int i = 0; i < 600; ++i) {
    time.advance(100ms);
    turn();
  }
  const Figures figures{static_cast<double>(timers.moments.size()), static_cast<double>(timers.firings)};
  if (session && !app->store().ownSession()) std::abort();
  app.reset();
  for (int i = 0; i < 20; ++i) turn();
  return figures;
}

void report(benchmark::State& state, const Figures& f) {
  state.counters["wakeups"] = f.wakeups;
  state.counters["firings"] = f.firings;
}

void BM_IdleApp60s(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = measure(false);
  report(state, f);
}
BENCHMARK(BM_IdleApp60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FocusSession60s(benchmark::State& state) {
  Figures f;
  Figures idle;
  for (auto _ : state) {
    f = measure(true);
    state.PauseTiming();
    idle = measure(false);
    state.ResumeTiming();
  }
  report(state, f);
  state.counters["idle_wakeups"] = idle.wakeups;
  state.counters["vs_idle"] = f.wakeups / idle.wakeups;
}
BENCHMARK(BM_FocusSession60s)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TZ", "Europe/Amsterdam");
  qunsetenv("VAMSU_TEST");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
