// How often the app wakes for a timer: the real root (store, backend with
// its 2 s watch, lifecycle with its wake poll, day watch, first screen) over
// a study folder of real files, on fake time that starts at an arbitrary
// millisecond, for 60 s. A wake-up is a moment at which one or more timers
// fire; timers due at the same moment wake the process once.
//
//   idle       the app with nothing running: the baseline of the run
//   session    one app-only focus session running and nothing else
//   focus page the same session with the focus tab in view (the light
//              card, trees off)
//   minimised  the same session with the window minimised
//   live       the idle app with live focus sharing attached, over records
//              that answer at once: it may wake the app once per 4 s
//
// Counters per 60 s: wakeups (distinct moments), firings (timer callbacks,
// what the wake-ups would be if no two timers ever shared a moment), and
// for a session its wake-ups against the idle app's. The label names the
// callback that fired most and the one that fired most off the whole
// second, so a stray ticker shows where it lives.
#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/data/sync/LiveFocusSync.h"
#include "platform/json/Json.h"
#include "bench/LiveRoot.h"
#include "tests/support/FakeTime.h"

namespace {

using namespace vamsu;
using namespace vamsu::app;
using namespace std::chrono_literals;

// The type name of a callback, demangled: a lambda's names the function
// that made it.
std::string nameOf(const std::function<void()>& fire) {
  const char* raw = fire.target_type().name();
  int status = 0;
  char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : raw;
  std::free(name);
  return out;
}

// The timers of the whole app, counted where they fire.
class CountingTimers final : public TimerSource {
 public:
  explicit CountingTimers(testing::FakeTime& time) : time_(time) {}

  TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    return time_.start(delay, [this, where = nameOf(fire), fire = std::move(fire)] {
      moments.insert(time_.nowMicros());
      ++firings;
      ++byPlace[where];
      if (time_.nowMicros() % 1'000'000 != 0) ++offSecond[where];
      fire();
    });
  }
  void cancel(TimerId id) override { time_.cancel(id); }

  void reset() {
    moments.clear();
    firings = 0;
    byPlace.clear();
    offSecond.clear();
  }

  // The callback that fired most, with its count, and the one that fired
  // most off the whole second (where no aligned timer shares its moment).
  std::string busiest() const {
    const auto most = [](const std::map<std::string, std::int64_t>& counts) {
      std::pair<std::string, std::int64_t> top{"none", 0};
      for (const auto& [where, count] : counts) {
        if (count > top.second) top = {where, count};
      }
      return top.first + " " + std::to_string(top.second);
    };
    return most(byPlace) + "; off the second: " + most(offSecond);
  }

  std::set<std::int64_t> moments;
  std::int64_t firings = 0;
  // Firings by the callback's type (a lambda's names the function that
  // made it), all and those off the whole second.
  std::map<std::string, std::int64_t> byPlace;
  std::map<std::string, std::int64_t> offSecond;

 private:
  testing::FakeTime& time_;
};

struct Figures {
  double wakeups = 0;
  double firings = 0;
  std::string busiest;
};

enum class Case { idle, session, focusPage, minimised, live };

// Records that are always there at once: only the sync's own timer counts.
class QuietFiles final : public LiveFocusFiles {
 public:
  Future<QString> deviceName() override { return Future<QString>::ready(QStringLiteral("mac")); }
  Future<std::optional<std::string>> read(const std::string&) override {
    return Future<std::optional<std::string>>::ready(std::nullopt);
  }
  Future<bool> write(const std::string&, const std::string&) override { return Future<bool>::ready(true); }
};

Figures measure(Case which) {
  const bool session = which != Case::idle && which != Case::live;
  const QByteArray study = which == Case::focusPage ? R"({"version": 1, "tables": {
    "programs": [{"id": "p", "name": "Vwo 5", "years": 1, "trees": false}],
    "courses": [{"id": "wi", "program_id": "p", "name": "Wiskunde"}]}})"
                                                    : R"({"version": 1, "tables": {
    "programs": [{"id": "p", "name": "Vwo 5", "years": 1}],
    "courses": [{"id": "wi", "program_id": "p", "name": "Wiskunde"}]}})";
  testing::FakeTime time(bench::kStartMicros);
  CountingTimers timers(time);
  // The shell opens on the tab the screenshot runs name.
  if (which == Case::focusPage) qputenv("VAMSU_TAB", "2");
  auto root = std::make_unique<bench::LiveRoot>(study, QSize(1200, 800), time, &timers);
  qunsetenv("VAMSU_TAB");

  // Whatever the opening and the start leave to settle, settles first.
  time.advance(137ms);
  if (session) root->startFocus(QStringLiteral("wi"));
  std::unique_ptr<LiveFocusSync> live;
  if (which == Case::live) {
    live = std::make_unique<LiveFocusSync>(root->store().focus(), root->store().devices(), root->store().clock(),
                                           root->store().timers(), std::make_unique<QuietFiles>());
    live->attach();
  }
  if (which == Case::minimised) {
    root->app->showMinimized();
    for (int i = 0; i < 50; ++i) bench::turn();
    if (root->app->windowHandle()->visibility() != QWindow::Minimized) std::abort();
  }
  root->run(5s, 100ms);

  timers.reset();
  // Steps of a millisecond would be exact too: the fake fires every timer at
  // its own due moment whatever the step.
  root->run(60s, 100ms);
  const Figures figures{static_cast<double>(timers.moments.size()), static_cast<double>(timers.firings),
                        timers.busiest()};
  if (session && !root->store().focus().ownSession()) std::abort();
  live.reset();
  root.reset();
  return figures;
}

void report(benchmark::State& state, const Figures& f) {
  state.counters["wakeups"] = f.wakeups;
  state.counters["firings"] = f.firings;
  state.SetLabel("most: " + f.busiest);
}

void BM_IdleApp60s(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = measure(Case::idle);
  report(state, f);
}
BENCHMARK(BM_IdleApp60s)->Unit(benchmark::kMillisecond)->Iterations(1);

// A running session against the idle app of the same run.
void sessionAgainstIdle(benchmark::State& state, Case which) {
  Figures f;
  Figures idle;
  for (auto _ : state) {
    f = measure(which);
    state.PauseTiming();
    idle = measure(Case::idle);
    state.ResumeTiming();
  }
  report(state, f);
  state.counters["idle_wakeups"] = idle.wakeups;
  state.counters["vs_idle"] = f.wakeups / idle.wakeups;
}

void BM_FocusSession60s(benchmark::State& state) { sessionAgainstIdle(state, Case::session); }
BENCHMARK(BM_FocusSession60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FocusSessionOnTheFocusPage60s(benchmark::State& state) { sessionAgainstIdle(state, Case::focusPage); }
BENCHMARK(BM_FocusSessionOnTheFocusPage60s)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FocusSessionMinimised60s(benchmark::State& state) { sessionAgainstIdle(state, Case::minimised); }
BENCHMARK(BM_FocusSessionMinimised60s)->Unit(benchmark::kMillisecond)->Iterations(1);

// Live sharing attached to the idle app: its own firings (15 in 60 s) and
// the app's wake-ups against the idle app's.
void BM_LiveSharingIdle60s(benchmark::State& state) {
  Figures f;
  Figures idle;
  for (auto _ : state) {
    f = measure(Case::live);
    state.PauseTiming();
    idle = measure(Case::idle);
    state.ResumeTiming();
  }
  report(state, f);
  state.counters["idle_wakeups"] = idle.wakeups;
  state.counters["vs_idle"] = f.wakeups / idle.wakeups;
  state.counters["live_firings"] = f.firings - idle.firings;
}
BENCHMARK(BM_LiveSharingIdle60s)->Unit(benchmark::kMillisecond)->Iterations(1);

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
