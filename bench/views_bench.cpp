// The study views one overview build asks for and the result of every
// course, on the study of ten years of daily use, beside one bare pass over
// the same loaded study sessions. Target: both together within 2 ms, an
// eighth of a frame at 60 Hz.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include "app/data/store/focus/FocusChoice.h"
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
#include "bench/BenchSupport.h"
#include "bench/TenYearStudy.h"
#include "platform/files/FileSystem.h"
#include "platform/memory/HeapTuning.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

using namespace vamsu;
using namespace vamsu::app;
using namespace vamsu::bench;

namespace {

// Timers that never fire: the benchmark measures work, not waiting.
// In the study's last year, so that this week has sessions and a period.
class FixedClock final : public Clock {
 public:
  std::int64_t nowMicros() const override { return 1'734'000'000'000'000; }  // 2024-12-12
};

// What the overview reads to draw itself once.
std::int64_t overview(const AppStore& store) {
  std::int64_t seen = 0;
  seen += store.figures().program().has_value();
  seen += static_cast<std::int64_t>(store.figures().programPeriods().size());
  seen += store.figures().currentYear().value_or(0);
  seen += store.figures().currentPeriod().has_value();
  seen += store.figures().weekGoalMinutes().value_or(0);
  seen += store.settings().trees();
  seen += static_cast<std::int64_t>(store.figures().upcoming().size());
  seen += static_cast<std::int64_t>(store.figures().focusCourses(store.choice().chosenCourseId()).size());
  for (const auto& [course, minutes] : store.figures().minutesThisWeek()) seen += minutes;
  for (const Course& course : *store.courses()) {
    seen += static_cast<std::int64_t>(store.figures().statusOf(course));
    seen += store.figures().resultOf(course).attempts;
  }
  return seen;
}

void BM_OverviewViewsAgainstOnePassOverTheSessions(benchmark::State& state) {
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), bench::tenYearStudy(static_cast<int>(state.range(0))));
  StillTimers timers;
  FixedClock clock;
  auto opened = LocalBackend::open(localServices(dir.path(), timers, clock));
  finish(opened);
  if (!opened.hasValue()) {
    state.SkipWithError("open failed");
    return;
  }
  FileMemory memory([&] { return dir.path(); });
  AppStore store(*opened.value(), memory, clock, timers);
  finish(store.loadAll());

  double bare = 0, ours = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    std::int64_t sum = 0;
    for (const StudySession& s : *store.studySessions()) sum += s.minutes;
    benchmark::DoNotOptimize(sum);
    bare += msSince(t);
    t = Ticks::now();
    benchmark::DoNotOptimize(overview(store));
    ours += msSince(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters["views_ms"] = ours / n;
  state.counters["ratio"] = ours / bare;
  state.counters["sessions"] = static_cast<double>(store.studySessions()->size());
}

BENCHMARK(BM_OverviewViewsAgainstOnePassOverTheSessions)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As the app runs.
  vamsu::tuneHeaps();
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
