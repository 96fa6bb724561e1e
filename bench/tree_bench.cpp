#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

#include <chrono>

#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/ShapeCache.h"
#include "app/data/tree/shape/TreeShape.h"

// Tree shapes: building one from its key, preparing a run's thirty course
// trees in the background worker, and the per-state work a painter asks for.
namespace {

using vamsu::app::tree::LifePlan;
using vamsu::app::tree::sharedShapeCache;
using vamsu::app::tree::TreeShape;

const QStringList kKeys{"a", "abc", "", "vamsu-begin", "tafelboom", "0f8c2d7e-9a41-4b8e-b1de-3c6a2f0e7d15"};

void BM_BuildShape(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    auto shapes = TreeShape::buildAll({kKeys[i++ % kKeys.size()]});
    benchmark::DoNotOptimize(shapes.front()->leaves.data());
  }
}
BENCHMARK(BM_BuildShape)->Unit(benchmark::kMillisecond);

// Thirty fresh course ids per round: from the call to the first shape that
// lands in the cache (what an early first frame can pick up) and to the end.
void BM_PrepareThirty(benchmark::State& state) {
  int round = 0;
  double firstMs = 0;
  for (auto _ : state) {
    QStringList keys;
    for (int i = 0; i < 30; ++i) keys << QStringLiteral("vak-%1-%2").arg(round).arg(i);
    ++round;
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    QObject receiver;
    TreeShape::prepare(keys, receiver, [&](bool) { done = true; });
    bool first = false;
    while (!done) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (!first && sharedShapeCache().find(keys.front())) {
        first = true;
        firstMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      }
    }
  }
  state.counters["first_shape_ms"] = benchmark::Counter(firstMs / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PrepareThirty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A prepared shape is one map look-up away.
void BM_OfPrepared(benchmark::State& state) {
  const QString key = QStringLiteral("vak-klaar");
  TreeShape::of(key);
  for (auto _ : state) benchmark::DoNotOptimize(&TreeShape::of(key));
}
BENCHMARK(BM_OfPrepared);

void BM_GrowthFilmPlan(benchmark::State& state) {
  const TreeShape& shape = TreeShape::of(QStringLiteral("abc"));
  shape.fillAt(1.0, 0.6);  // the fill tables are built once per shape
  for (auto _ : state) {
    LifePlan plan(shape, 1.0, 0.6);
    benchmark::DoNotOptimize(plan.camera.data());
  }
}
BENCHMARK(BM_GrowthFilmPlan)->Unit(benchmark::kMillisecond);

void BM_Measure(benchmark::State& state) {
  const TreeShape& shape = TreeShape::of(QStringLiteral("abc"));
  for (auto _ : state) benchmark::DoNotOptimize(shape.measure(0.8, 0.3));
}
BENCHMARK(BM_Measure)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  qunsetenv("VAMSU_TEST");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
