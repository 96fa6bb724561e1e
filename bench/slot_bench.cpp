// What the lock's sweep costs while it holds and nothing is to be hidden:
// the real MacSlot on the system's timers for 10 s, over the real X11 window
// control on a desktop of its own (Xvfb, openbox) with five app windows open,
// none of them locked. The figure is the process's CPU time against the wall
// time of the run, beside the same process idle for as long: the sweep may
// cost no more than 1 % of one core.
//
//   idle        the event loop alone, 10 s: the baseline of the run
//   locked      the same with the lock on and its sweep every 0.3 s
//
// Counters: cpu_percent (CPU time / wall time, in % of one core), sweeps.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "host/lock/MacSlot.h"
#include "platform/desktop/WindowControlChoice.h"
#include "platform/desktop/WindowControls.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "tests/support/FakeWindowControl.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SlotClient.h"
#include "tests/support/X11Session.h"

namespace {

using namespace vamsu;
constexpr int kSeconds = 10;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The desktop of the run: made once, for both benchmarks.
struct Desktop {
  Desktop() {
    if (!testing::X11Session::available()) return;
    session = std::make_unique<testing::X11Session>();
    if (!session->running()) return;
    const QProcessEnvironment env = session->environment();
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
      scoped.set(name, env.value(QString::fromLatin1(name)).toUtf8());
    }
    scoped.set("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    testing::SlotClient::writeEntry(dir.filePath("data"), SLOT_CLIENT);
    for (int i = 0; i < 5; ++i) {
      clients.push_back(std::make_unique<testing::SlotClient>(
          SLOT_CLIENT, env, QStringList{"--klasse", QStringLiteral("Werk%1").arg(i)}));
      clients.back()->waitFor("klaar");
    }
    control = makeXcbWindowControl(AppIdentifier("nl.vamsu.tirlu", QCoreApplication::applicationPid()));
  }
  QTemporaryDir dir;
  testing::ScopedEnv scoped;
  std::unique_ptr<testing::X11Session> session;
  std::vector<std::unique_ptr<testing::SlotClient>> clients;
  std::unique_ptr<WindowControl> control;
};

Desktop& desktop() {
  static Desktop d;
  return d;
}

// Runs the event loop for the run's length; the CPU share it took.
double share() {
  QEventLoop loop;
  QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
  const double cpu = cpuSeconds();
  loop.exec();
  return (cpuSeconds() - cpu) / kSeconds * 100.0;
}

void BM_Idle(benchmark::State& state) {
  desktop();
  for (auto _ : state) state.counters["cpu_percent"] = share();
}

void BM_Locked(benchmark::State& state) {
  Desktop& d = desktop();
  testing::FakeWindowControl fake;
  for (int i = 0; i < 50; ++i) fake.apps.push_back({"app." + std::to_string(i), "App", false});
  WindowControl& control = d.control ? *d.control : fake;
  state.SetLabel(d.control ? "X11 with openbox, 5 windows" : "no X11 desktop here: 50 listed apps");
  PreferenceStore prefs(d.dir.filePath("standaard.json"));
  host::MacSlot slot(control, TimerSource::system(), Clock::system(), prefs, "nl.vamsu.tirlu");
  slot.apply({"org.nergens.Spel"}, {"example.org"});
  for (auto _ : state) {
    const std::int64_t ticks = slot.ticks();
    state.counters["cpu_percent"] = share();
    state.counters["sweeps"] = static_cast<double>(slot.ticks() - ticks);
  }
  slot.apply({}, {});
}

BENCHMARK(BM_Idle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Locked)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
