#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#include "lock/core/ZuveziCore.h"
#include "lock/planning/Meldingen.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/boot/BootClock.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"
#include "tests/support/PrivateBus.h"

// One planning run of the lock's signals (60 switches and a break end) on
// the desktop's notification centre, with a notification server on a bus of
// its own, beside one bare question to that server in the same round: the
// least a run costs. The reply to a touch waits for a run.
namespace {

using namespace vamsu;
using namespace vamsu::lock;

using Ticks = std::chrono::steady_clock;
double msSince(Ticks::time_point t) { return std::chrono::duration<double, std::milli>(Ticks::now() - t).count(); }

void BM_SignalRunAgainstOneQuestion(benchmark::State& state) {
  testing::PrivateBus bus;
  QProcess server;
  server.start(NOTIFY_SERVER, {bus.address()});
  if (!bus.running() || !server.waitForReadyRead(5000)) {
    state.SkipWithError("no bus or no notification server");
    return;
  }
  QTemporaryDir dir;
  ZuveziDefaults preferences(dir.filePath("groep.json"));
  ZuveziPlanning planning(preferences, Clock::system(), BootClock::system(), MomentTimers::system());
  ZuveziCore core(preferences, Clock::system(), BootClock::system(), planning);
  FreedesktopNotifications centre(bus.connect(), BootClock::system(), Clock::system(), MomentTimers::system());
  planning.setNotifications(&centre);
  core.setPlanBlock(25, 5);
  const Date now = core.trustedNow();
  core.life.begin(now - Seconds(60), {.locked = true, .source = "tik", .tapped = true});
  core.running.saveBreaks({Break{now - Seconds(30), now + Seconds(240)}});

  double runs = 0, questions = 0;
  std::size_t planned = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    benchmark::DoNotOptimize(Meldingen::status(centre));
    questions += msSince(t);
    t = Ticks::now();
    const QFuture<void> run = planning.nextPlanning();
    while (!run.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    runs += msSince(t);
    centre.pending([&planned](std::vector<PendingNotification> list) { planned = list.size(); });
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["run_ms"] = runs / n;
  state.counters["question_ms"] = questions / n;
  state.counters["ratio"] = runs / questions;
  state.counters["signals"] = static_cast<double>(planned);
  planning.setNotifications(nullptr);
  server.kill();
  server.waitForFinished();
}
BENCHMARK(BM_SignalRunAgainstOneQuestion)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
