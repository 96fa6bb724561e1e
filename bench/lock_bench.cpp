#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/ZuveziPlanning.h"
#include "lock/rules/Calendar.h"
#include "lock/rules/Routine.h"
#include "platform/time/MomentTimers.h"
#include "platform/boot/BootClock.h"
#include "platform/files/AtomicFile.h"
#include "platform/time/Clock.h"

// The lock session's two big operations, begin (some 25 keys) and finish (28
// keys removed, a record added), each against one bare atomic write of the
// same preferences file in the same round: both cost one write of the file,
// so the ratio shows what the lock core adds to it.
namespace {

using namespace vamsu;
using namespace vamsu::lock;

using Ticks = std::chrono::steady_clock;
double msSince(Ticks::time_point t) { return std::chrono::duration<double, std::milli>(Ticks::now() - t).count(); }

// What the lock preferences hold on a machine in use: the defaults, a plan, a
// full selection, routines, touchpoints and records waiting for the app.
void fillPreferences(ZuveziCore& core) {
  ZuveziDefaults::Changes c;
  c.set(keys::planBlock, 25).set(keys::planPause, 5).set(keys::planEndKind, "af").set(keys::planEndMinutes, 90);
  c.set(keys::planFixed, true);
  c.set(keys::suggestionId, "c1").set(keys::suggestionName, "Wiskunde B");
  c.set(keys::fallbackId, "c2").set(keys::fallbackName, "Biologie");
  FamilyActivitySelection selection;
  for (int i = 0; i < 50; ++i) {
    selection.applicationTokens.insert({"com.example.app" + std::to_string(i)});
    selection.webDomainTokens.insert({"site" + std::to_string(i) + ".example.com"});
  }
  c.set(keys::selection, selection.toJson());
  PrefList routines, touchpoints, records;
  for (int i = 0; i < 5; ++i) {
    PrefMap routine;
    routine.emplace("id", "R" + std::to_string(i));
    routine.emplace("dagen", PrefList{PrefValue(1), PrefValue(2), PrefValue(3), PrefValue(4), PrefValue(5)});
    routine.emplace("van", 8 * 60);
    routine.emplace("tot", 15 * 60);
    routine.emplace("aan", true);
    routines.emplace_back(std::move(routine));
    PrefMap point;
    point.emplace("id", "ZT00000000" + std::to_string(i));
    point.emplace("op", 1.7e12 + i);
    point.emplace("stuk", "pas");
    touchpoints.emplace_back(std::move(point));
  }
  c.set(keys::routines, std::move(routines)).set(keys::known, std::move(touchpoints));
  core.defaults.commit(std::move(c));
}

// Argument 0: the file on disk, as the preferences are kept. Argument 1: the
// file in memory (/dev/shm), where no flush waits for the disk, so what
// remains is the work of the lock core and the store themselves.
void BM_BeginAndFinishAgainstABareWrite(benchmark::State& state) {
  const bool inMemory = state.range(0) == 1;
  if (inMemory && !QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
    state.SkipWithError("no /dev/shm");
    return;
  }
  QTemporaryDir dir((inMemory ? QStringLiteral("/dev/shm") : QDir::tempPath()) + QStringLiteral("/lock_bench-XXXXXX"));
  const QString path = dir.filePath("groep.json");
  ZuveziCore core(path, Clock::system(), BootClock::system());
  fillPreferences(core);

  // The bytes of the preferences file as they stand, written atomically
  // beside it in the same folder: the same work for the disk, without
  // replacing the file behind the store's back, which would make the store
  // read it anew on its next access as it must after any other writer.
  const QString bare = dir.filePath("groep-kaal.json");
  const auto bareWrite = [&path, &bare] {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    const auto t = Ticks::now();
    writeFileAtomically(bare, bytes);
    return msSince(t);
  };

  // Each operation and a bare write of the file as it stands are measured
  // side by side in every round, in turns first and second, so that a disk
  // that is slow for a moment, or a flush that one write leaves to the next,
  // weighs on both alike. The figures are the ratios of the summed times;
  // the medians of the ratios of single rounds are shown beside them.
  std::vector<double> beginRatios, finishRatios;
  double bareTotal = 0, begun = 0, finished = 0, setOne = 0;
  std::size_t fileBytes = 0;
  bool bareFirst = true;
  for (auto _ : state) {
    bareFirst = !bareFirst;
    // The entry's look at the clock: with nothing locked it moves the anchor.
    const Date now = core.trustedNow();
    const auto measure = [&](const auto& operation, double& bareMs) {
      if (bareFirst) bareMs = bareWrite();
      const auto t = Ticks::now();
      operation();
      const double ms = msSince(t);
      if (!bareFirst) bareMs = bareWrite();
      return ms;
    };

    double bareBefore = 0, bareBeforeFinish = 0;
    const double beginMs =
        measure([&] { core.life.begin(now, {.locked = true, .source = "tik", .tapped = true}); }, bareBefore);
    fileBytes = static_cast<std::size_t>(QFile(path).size());
    const double finishMs = measure(
        [&] { benchmark::DoNotOptimize(core.ending.finish(now + Seconds(25 * 60), false, true)); }, bareBeforeFinish);

    // One key through the store, as every single setting is written.
    const auto t = Ticks::now();
    core.defaults.remove(keys::sessions.name);  // the app takes the record over
    setOne += msSince(t);

    bareTotal += bareBefore + bareBeforeFinish;
    begun += beginMs;
    finished += finishMs;
    beginRatios.push_back(beginMs / bareBefore);
    finishRatios.push_back(finishMs / bareBeforeFinish);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bareTotal / (2 * n);
  state.counters["begin_ms"] = begun / n;
  state.counters["finish_ms"] = finished / n;
  state.counters["one_key_ms"] = setOne / n;
  state.counters["begin_ratio_median"] = median(beginRatios);
  state.counters["finish_ratio_median"] = median(finishRatios);
  state.counters["begin_ratio"] = begun / (bareTotal / 2);
  state.counters["finish_ratio"] = finished / (bareTotal / 2);
  state.counters["file_kB"] = static_cast<double>(fileBytes) / 1e3;
}
BENCHMARK(BM_BeginAndFinishAgainstABareWrite)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

// The routine lock at every hour of the week the clocks go back in
// Amsterdam, with five routines, one of them until a tap; against one look-up
// of the zone's offset, the unit of its local-time arithmetic.
void BM_RoutineLockOverADaylightSavingWeek(benchmark::State& state) {
  const Calendar amsterdam{QTimeZone("Europe/Amsterdam")};
  const std::vector<Routine> routines{
      Routine(480, 900, {1, 2, 3, 4, 5}, true), Routine(1320, 360, {6, 7}, true),
      Routine(120, 180, {1, 2, 3, 4, 5, 6, 7}, true), Routine(1430, 5, {2, 4}, true),
      Routine(1140, std::nullopt, {3}, true)};
  const double weekStart = 1761436800.0 - 4 * 86400;  // Wednesday 22 October 2025
  double lockUs = 0;
  double offsetUs = 0;
  std::int64_t calls = 0;
  for (auto _ : state) {
    for (int hour = 0; hour < 7 * 24; ++hour) {
      const Date now = dateFromSeconds(weekStart + hour * 3600.0);
      auto t = Ticks::now();
      benchmark::DoNotOptimize(
          Routine::lock(routines, std::nullopt, std::nullopt, std::nullopt, true, now, amsterdam));
      lockUs += msSince(t) * 1000;
      t = Ticks::now();
      benchmark::DoNotOptimize(amsterdam.zone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(
          static_cast<qint64>(weekStart) + hour * 3600, Qt::UTC)));
      offsetUs += msSince(t) * 1000;
      ++calls;
    }
  }
  state.counters["lock_us"] = lockUs / static_cast<double>(calls);
  state.counters["offset_us"] = offsetUs / static_cast<double>(calls);
  state.counters["lock_per_offset"] = lockUs / offsetUs;
}
BENCHMARK(BM_RoutineLockOverADaylightSavingWeek)->Unit(benchmark::kMillisecond)->UseRealTime();

// One shield set of 50 apps and 50 sites (the selection read from the file,
// 32 reported assignments over nine stores), against reading the selection
// alone.
void BM_ShieldOfFiftyApps(benchmark::State& state) {
  QTemporaryDir dir;
  ZuveziDefaults preferences(dir.filePath("groep.json"));
  ZuveziPlanning planning(preferences, Clock::system(), BootClock::system(), MomentTimers::system());
  ZuveziCore core(preferences, Clock::system(), BootClock::system(), planning);
  fillPreferences(core);
  std::size_t reported = 0;
  planning.settings.onChange = [&](ManagedSettingsStore& store) { reported += store.name.rawValue.size(); };
  double shieldMs = 0;
  double readMs = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    planning.shield(true, false);
    shieldMs += msSince(t);
    t = Ticks::now();
    benchmark::DoNotOptimize(core.selection());
    readMs += msSince(t);
  }
  benchmark::DoNotOptimize(reported);
  const double n = static_cast<double>(state.iterations());
  state.counters["shield_ms"] = shieldMs / n;
  state.counters["selection_read_ms"] = readMs / n;
  state.counters["shield_per_read"] = shieldMs / readMs;
}
BENCHMARK(BM_ShieldOfFiftyApps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
