// The study of ten years of use, opened and committed to, beside what the
// JSON library and the file system alone take for the same bytes.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/json/Json.h"
#include "app/core/AppPool.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/FileStorage.h"
#include "bench/BenchSupport.h"
#include "bench/TenYearStudy.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"
#include "platform/memory/HeapTuning.h"

using namespace vamsu;
using namespace vamsu::app;
using namespace vamsu::bench;

namespace {

// Timers that never fire: the benchmark measures work, not waiting.
std::string tenYears(int sessionCount) {
  Study s;
  const std::int64_t start = 1'420'070'400'000'000;  // 2015
  std::uint64_t n = 0;
  const auto id = [&] {
    const std::uint64_t counter = n++;
    return rowId(start + static_cast<std::int64_t>(counter) * 7919, counter);
  };
  const auto named = [](const char* prefix, int i) {
    std::string text(prefix);
    text += std::to_string(i);
    return text;
  };
  s.put("programs", Rows{makeRow(Json{{"id", "p"}, {"created_at", isoMoment(start)}, {"name", "Studie"},
                                      {"years", 4}, {"trees", true}})});
  Rows courses;
  for (int i = 0; i < 60; ++i) {
    courses.push_back(makeRow(Json{{"id", named("c", i)}, {"created_at", isoMoment(start)},
                                   {"program_id", "p"}, {"name", named("Vak ", i)},
                                   {"color", i % 10}, {"sort", i * 10 + 10}, {"status", "busy"},
                                   {"weekly_goal", 6.5}}));
  }
  s.put("courses", courses);
  Rows tasks;
  for (int i = 0; i < 2000; ++i) {
    tasks.push_back(makeRow(Json{{"id", id()}, {"created_at", isoMoment(start + i * 86'400'000'000LL)},
                                 {"course_id", named("c", i % 60)}, {"title", "Hoofdstuk lezen"},
                                 {"due_date", "2019-05-01"}, {"done", true}}));
  }
  s.put("tasks", tasks);
  Rows sessions;
  const std::int64_t step = 315'360'000'000'000LL / sessionCount;  // ten years, evenly
  for (int i = 0; i < sessionCount; ++i) {
    const std::int64_t at = start + i * step;
    sessions.push_back(makeRow(Json{{"id", id()}, {"course_id", named("c", i % 60)},
                                    {"started_at", isoMoment(at)}, {"minutes", 25 + i % 60}}));
  }
  s.put("study_sessions", sessions);
  return encodeStudy(s);
}

// The study with that many study sessions, made once.
const std::string& studyText(int sessionCount) {
  static std::map<int, std::string> made;
  auto it = made.find(sessionCount);
  if (it == made.end()) it = made.emplace(sessionCount, tenYears(sessionCount)).first;
  return it->second;
}

void writeAndRename(const QString& folder, const std::string& bytes) {
  const QByteArray tmp = QFile::encodeName(folder + "/bare.tmp");
  const QByteArray target = QFile::encodeName(folder + "/bare.json");
  const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  ::rename(tmp.constData(), target.constData());
}

void BM_BareParse(benchmark::State& state) {
  const std::string& text = studyText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json parsed = Json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_OpenStudy(benchmark::State& state) {
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), studyText(static_cast<int>(state.range(0))));
  StillTimers timers;
  for (auto _ : state) {
    auto opened = LocalBackend::open(localServices(dir.path(), timers));
    finish(opened);
    if (!opened.hasValue() || opened.value()->readError()) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(opened.value()->tables().rowCount());
  }
}

void BM_BareSerialiseAndWrite(benchmark::State& state) {
  QTemporaryDir dir;
  const Json parsed = Json::parse(studyText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    writeAndRename(dir.path(), parsed.dump(2));
  }
}

void BM_BareWriteAndRename(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string& text = studyText(static_cast<int>(state.range(0)));
  for (auto _ : state) writeAndRename(dir.path(), text);
}

void BM_CommitOneRow(benchmark::State& state) {
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), studyText(static_cast<int>(state.range(0))));
  StillTimers timers;
  auto opened = LocalBackend::open(localServices(dir.path(), timers));
  finish(opened);
  auto backend = opened.value();
  int n = 0;
  for (auto _ : state) {
    auto committed = backend->insert(
        "study_sessions", Json{{"course_id", "c1"}, {"started_at", "2025-01-01T10:00:00.000Z"}, {"minutes", n++}});
    finish(committed);
    if (committed.error()) state.SkipWithError("commit failed");
  }
}

void BM_EncodeStudy(benchmark::State& state) {
  const Study study = parseStudy(studyText(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(encodeStudy(study));
}

BENCHMARK(BM_BareParse)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStudy)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSerialiseAndWrite)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWriteAndRename)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitOneRow)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeStudy)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);

}  // namespace

// A child run of this benchmark (below): one measure in a new process.
int measureOnce(const std::string& what, const QString& folder);

int main(int argc, char** argv) {
  // As the app runs.
  vamsu::tuneHeaps();
  QCoreApplication application(argc, argv);
  if (argc == 3 && std::string(argv[1]).rfind("--once-", 0) == 0) {
    return measureOnce(std::string(argv[1]).substr(7), QString::fromLocal8Bit(argv[2]));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

namespace {

// The same work and its baseline, one right after the other in every
// round, so that a busy machine slows both alike: the ratio is the figure.
void BM_OpenAgainstBareParse(benchmark::State& state) {
  const std::string& text = studyText(static_cast<int>(state.range(0)));
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), text);
  StillTimers timers;
  double bare = 0, ours = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    {
      Json parsed = Json::parse(text);
      benchmark::DoNotOptimize(parsed);
    }
    bare += msSince(t);
    t = Ticks::now();
    {
      auto opened = LocalBackend::open(localServices(dir.path(), timers));
      finish(opened);
      if (!opened.hasValue() || opened.value()->readError()) state.SkipWithError("open failed");
    }
    ours += msSince(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters["open_ms"] = ours / n;
  state.counters["ratio"] = ours / bare;
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_CommitAgainstBareSerialiseAndWrite(benchmark::State& state) {
  const std::string& text = studyText(static_cast<int>(state.range(0)));
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), text);
  const Json parsed = Json::parse(text);
  StillTimers timers;
  auto opened = LocalBackend::open(localServices(dir.path(), timers));
  finish(opened);
  auto backend = opened.value();
  double bare = 0, ours = 0;
  int n = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    writeAndRename(dir.path(), parsed.dump(2));
    bare += msSince(t);
    t = Ticks::now();
    auto committed = backend->insert(
        "study_sessions", Json{{"course_id", "c1"}, {"started_at", "2025-01-01T10:00:00.000Z"}, {"minutes", n++}});
    finish(committed);
    if (committed.error()) state.SkipWithError("commit failed");
    ours += msSince(t);
  }
  const double count = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / count;
  state.counters["commit_ms"] = ours / count;
  state.counters["ratio"] = ours / bare;
}

BENCHMARK(BM_OpenAgainstBareParse)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitAgainstBareSerialiseAndWrite)->Arg(50'000)->Arg(22'000)->Unit(benchmark::kMillisecond);


// The ten-year study of the issue (bench/TenYearStudy.h), made once.
const std::string& tenYearText() {
  static const std::string text = bench::tenYearStudy();
  return text;
}

// How late the event loop runs: a 1 ms timer notes the longest gap between
// two of its turns, less the 1 ms it asked for. Beside it, the most CPU time
// the UI thread spent between two turns: on a busy machine a gap can be the
// scheduler's, not this thread's work, and this tells the two apart.
class StallMeter {
 public:
  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const double gap = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
      clock_.restart();
      if (gap - 1.0 > longest_) longest_ = gap - 1.0;
      const double cpu = threadCpuMs();
      if (cpu - lastCpu_ > mostWork_) mostWork_ = cpu - lastCpu_;
      lastCpu_ = cpu;
    });
  }
  void start() {
    longest_ = 0;
    mostWork_ = 0;
    lastCpu_ = threadCpuMs();
    clock_.start();
    timer_.start();
  }
  // The longest stall so far, counting the one running now.
  double stop() {
    const double last = static_cast<double>(clock_.nsecsElapsed()) / 1e6 - 1.0;
    mostWork_ = std::max(mostWork_, threadCpuMs() - lastCpu_);
    timer_.stop();
    return std::max(longest_, last);
  }
  // The most CPU time between two turns, up to the last stop.
  double mostWork() const { return mostWork_; }

 private:
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  double longest_ = 0;
  double mostWork_ = 0;
  double lastCpu_ = 0;
};

// Lets the event loop run (and the meter with it) until `done`.
template <typename Done>
void runUntil(Done done) {
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // The answers' last signals.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  settle();
}

BackendServices appServices(const QString& folder, TimerSource& timers) {
  BackendServices s = localServices(folder, timers);
  s.offThread = true;  // as BackendServices::standard() runs the app
  return s;
}

// The baseline: simdjson alone parsing the same bytes, with its buffers
// made and the bytes padded beforehand, as a parser kept for the next parse
// has them. Beside it, the same parse with a new parser and a new padded
// copy each time, which is what one parse costs a process that keeps no
// parser between reads.
class BareSimdjson {
 public:
  explicit BareSimdjson(const std::string& text) : padded_(text) {
    if (parser_.allocate(padded_.size())) std::abort();
  }
  double parse() {
    const auto t = Ticks::now();
    simdjson::dom::element root;
    if (parser_.parse(padded_).get(root)) std::abort();
    benchmark::DoNotOptimize(root);
    return msSince(t);
  }
  static double parseCold(const std::string& text) {
    const auto t = Ticks::now();
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(text);
    simdjson::dom::element root;
    if (parser.parse(padded).get(root)) std::abort();
    benchmark::DoNotOptimize(root);
    return msSince(t);
  }

 private:
  simdjson::padded_string padded_;
  simdjson::dom::parser parser_;
};

// Opening the ten-year study until its tables are in memory, against a bare
// simdjson parse of the same bytes in the same round; and, for the figures
// before, a simdjson parse with a new parser and the landed reader (the
// general JSON library, then the rows). Those two take and let go of
// hundreds of megabytes, which the system takes back: they run in a loop of
// their own after the timed one, so that no opening starts in memory one of
// them has just handed back.
void BM_TenYearOpenAgainstSimdjson(benchmark::State& state) {
  const std::string& text = tenYearText();
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), text);
  StillTimers timers;
  BareSimdjson simdjson(text);
  // Each opening is timed until its tables are there; letting go of them
  // afterwards is not part of opening.
  const auto openOnce = [&] {
    auto opened = LocalBackend::open(appServices(dir.path(), timers));
    finish(opened);
    if (!opened.hasValue() || opened.value()->readError()) {
      state.SkipWithError("open failed");
      return std::shared_ptr<LocalBackend>();
    }
    benchmark::DoNotOptimize(opened.value()->tables().rowCount());
    return opened.value();
  };
  // One untimed round first: the first touch of every page belongs to a new
  // process, which the benchmark below of that name measures.
  simdjson.parse();
  openOnce();
  settle();
  app::AppPool::threads().waitForDone();
  double bare = 0, cold = 0, ours = 0, landed = 0, fastest = 1e9;
  for (auto _ : state) {
    bare += simdjson.parse();
    const auto t = Ticks::now();
    const auto backend = openOnce();
    const double took = msSince(t);
    ours += took;
    fastest = std::min(fastest, took);
    // What an opening leaves to the pool (its first back-up) ends before the
    // next begins.
    settle();
    app::AppPool::threads().waitForDone();
  }
  const double n = static_cast<double>(state.iterations());
  for (std::int64_t i = 0; i < state.iterations(); ++i) {
    cold += BareSimdjson::parseCold(text);
    const auto t = Ticks::now();
    Json document = Json::parse(text);
    Study study;
    for (auto& [name, list] : document["tables"].get_ref<Json::object_t&>()) {
      Rows rows;
      for (Json& row : list.get_ref<Json::array_t&>()) rows.push_back(makeRow(std::move(row)));
      study.put(name, std::move(rows));
    }
    benchmark::DoNotOptimize(study.rowCount());
    landed += msSince(t);
  }
  state.counters["simdjson_ms"] = bare / n;
  state.counters["simdjson_cold_ms"] = cold / n;
  state.counters["open_ms"] = ours / n;
  state.counters["open_fastest_ms"] = fastest;
  state.counters["ratio"] = ours / bare;
  state.counters["landed_reader_ms"] = landed / n;
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

// The UI thread's longest stall while the ten-year study opens, while the
// watch reloads it after another device changed it, and while one row is
// committed. `offThread` 0 runs every step in the call, as the landed
// backend did.
void BM_TenYearStalls(benchmark::State& state) {
  const bool offThread = state.range(0) != 0;
  const std::string& text = tenYearText();
  QTemporaryDir dir;
  const QString file = dir.filePath("vamsu.json");
  StillTimers timers;
  StallMeter meter;
  double openStall = 0, reloadStall = 0, commitStall = 0;
  double openWork = 0, reloadWork = 0, commitWork = 0;
  double reloadMs = 0;
  int n = 0;
  for (auto _ : state) {
    FileSystem::real().writeFlushed(file, text);
    BackendServices services = localServices(dir.path(), timers);
    services.offThread = offThread;
    meter.start();
    auto opened = LocalBackend::open(services);
    runUntil([&] { return opened.isDone(); });
    openStall = std::max(openStall, meter.stop());
    openWork = std::max(openWork, meter.mostWork());
    if (!opened.hasValue() || opened.value()->readError()) {
      state.SkipWithError("open failed");
      return;
    }
    auto backend = opened.value();

    // Another device's change: a new file with one more row. Nothing here
    // keeps the rows read before, as in the app: the study the reload
    // replaces is let go of by the backend alone.
    FileSystem::real().replace(
        file, encodeStudy(insertRow(backend->tables(), "study_sessions", Json{{"id", "elders-" + std::to_string(n)}})));
    const std::size_t before = backend->tables().rowCount();
    meter.start();
    const auto reloadStarted = Ticks::now();
    backend->checkForChanges();
    runUntil([&] { return !backend->busy() && backend->tables().rowCount() == before + 1; });
    reloadMs += msSince(reloadStarted);
    reloadStall = std::max(reloadStall, meter.stop());
    reloadWork = std::max(reloadWork, meter.mostWork());

    meter.start();
    auto committed = backend->insert(
        "study_sessions", Json{{"course_id", "c1"}, {"started_at", "2025-01-01T10:00:00.000Z"}, {"minutes", n++}});
    runUntil([&] { return committed.isDone(); });
    commitStall = std::max(commitStall, meter.stop());
    commitWork = std::max(commitWork, meter.mostWork());
    if (committed.error()) state.SkipWithError("commit failed");
  }
  state.counters["open_stall_ms"] = openStall;
  state.counters["reload_stall_ms"] = reloadStall;
  state.counters["commit_stall_ms"] = commitStall;
  state.counters["open_work_ms"] = openWork;
  state.counters["reload_work_ms"] = reloadWork;
  state.counters["commit_work_ms"] = commitWork;
  // How long the re-read of another device's change takes, until the
  // backend holds the new study.
  state.counters["reload_ms"] = reloadMs / static_cast<double>(state.iterations());
  state.SetLabel(offThread ? "pool thread" : "all in the call (landed)");
}

// The study in `folder` opened and the store's lists loaded over it, as
// the app does; none when either fails.
struct Loaded {
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<AppStore> store;
};

std::optional<Loaded> openAndLoad(const QString& folder, StillTimers& timers, FileMemory& memory) {
  auto opened = LocalBackend::open(appServices(folder, timers));
  runUntil([&] { return opened.isDone(); });
  if (!opened.hasValue() || opened.value()->readError()) return std::nullopt;
  Loaded made{opened.value(), nullptr};
  made.store = std::make_unique<AppStore>(*made.backend, memory, Clock::system(), TimerSource::system());
  auto loaded = made.store->loadAll();
  runUntil([&] { return loaded.isDone(); });
  if (!made.store->loaded()) return std::nullopt;
  return made;
}

// The same three stalls with the store over the backend, as the app has it:
// opening ends when the store's lists are read, the watch's reload when the
// store has read the changed table again (after its 250 ms gathering of
// notices), and the commit when the store's add has answered, which reads
// the table again. The UI thread's part is the store's hand-over of each
// list; no screen follows the store here.
void BM_TenYearStallsWithStore(benchmark::State& state) {
  const std::string& text = tenYearText();
  QTemporaryDir dir;
  const QString file = dir.filePath("vamsu.json");
  StillTimers timers;
  StallMeter meter;
  FileMemory memory([&] { return dir.path(); });
  double openStall = 0, reloadStall = 0, commitStall = 0;
  double openWork = 0, reloadWork = 0, commitWork = 0;
  double reloadMs = 0;
  int n = 0;
  for (auto _ : state) {
    FileSystem::real().writeFlushed(file, text);
    meter.start();
    auto opened = openAndLoad(dir.path(), timers, memory);
    openStall = std::max(openStall, meter.stop());
    openWork = std::max(openWork, meter.mostWork());
    if (!opened) {
      state.SkipWithError("the study did not open and load");
      return;
    }
    auto& backend = opened->backend;
    auto& store = opened->store;

    FileSystem::real().replace(
        file, encodeStudy(insertRow(backend->tables(), "study_sessions", Json{{"id", "elders-" + std::to_string(n)},
                                                                              {"started_at", "2025-01-01T09:00:00.000Z"},
                                                                              {"minutes", 5}})));
    const std::size_t before = store->studySessions()->size();
    meter.start();
    const auto reloadStarted = Ticks::now();
    backend->checkForChanges();
    runUntil([&] { return store->studySessions()->size() == before + 1; });
    reloadMs += msSince(reloadStarted);
    reloadStall = std::max(reloadStall, meter.stop());
    reloadWork = std::max(reloadWork, meter.mostWork());

    meter.start();
    auto added = store->add("study_sessions",
                            Json{{"course_id", "c1"}, {"started_at", "2025-01-01T10:00:00.000Z"}, {"minutes", n++}});
    runUntil([&] { return added.isDone(); });
    commitStall = std::max(commitStall, meter.stop());
    commitWork = std::max(commitWork, meter.mostWork());
    if (!added.hasValue() || !added.value()) state.SkipWithError("commit failed");
    store.reset();
  }
  state.counters["open_stall_ms"] = openStall;
  state.counters["reload_stall_ms"] = reloadStall;
  state.counters["commit_stall_ms"] = commitStall;
  state.counters["open_work_ms"] = openWork;
  state.counters["reload_work_ms"] = reloadWork;
  state.counters["commit_work_ms"] = commitWork;
  // Until the store shows the changed list, its 250 ms gathering of notices
  // included.
  state.counters["reload_ms"] = reloadMs / static_cast<double>(state.iterations());
}

// A field of this process's status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

// The peak so far becomes what the process holds now.
void resetPeak() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// Another device changed the ten-year study: the watch reads it again and
// the store reads its lists again, as the app has them. Per round, the
// longest the UI thread was held (and the most CPU time it spent in one
// turn) from the watch's check until the store shows the changed list, its
// 250 ms gathering of notices included; and the most the process held
// meanwhile beyond what it held before, against the file's size. The
// study's parse and the store's typed lists are made on the pool; the UI
// thread only takes them over and tells the parts. Over all rounds: what
// the process held before the first and after the last (each read lets go
// of what the one before it made, so the two should stay close), and the
// highest peak of any round.
void BM_TenYearReadAgainAfterAnotherDevice(benchmark::State& state) {
  const std::string& text = tenYearText();
  QTemporaryDir dir;
  const QString file = dir.filePath("vamsu.json");
  FileSystem::real().writeFlushed(file, text);
  StillTimers timers;
  StallMeter meter;
  FileMemory memory([&] { return dir.path(); });
  auto opened = openAndLoad(dir.path(), timers, memory);
  if (!opened) {
    state.SkipWithError("the study did not open and load");
    return;
  }
  auto& backend = opened->backend;
  auto& store = opened->store;
  std::vector<double> holds, works, extras;
  double first = -1;
  int n = 0;
  for (auto _ : state) {
    FileSystem::real().replace(
        file, encodeStudy(insertRow(backend->tables(), "study_sessions", Json{{"id", "elders-" + std::to_string(n++)},
                                                                              {"started_at", "2025-01-01T09:00:00.000Z"},
                                                                              {"minutes", 5}})));
    const std::size_t before = store->studySessions()->size();
    app::AppPool::threads().waitForDone();
    settle();
    const double held = statusMb("VmRSS");
    if (first < 0) first = held;
    resetPeak();
    meter.start();
    backend->checkForChanges();
    runUntil([&] { return store->studySessions()->size() == before + 1; });
    holds.push_back(meter.stop());
    works.push_back(meter.mostWork());
    app::AppPool::threads().waitForDone();
    extras.push_back(statusMb("VmHWM") - held);
  }
  settle();
  const double last = statusMb("VmRSS");
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  const double fileMb = static_cast<double>(text.size()) / (1024 * 1024);
  state.counters["hold_median_ms"] = median(holds);
  state.counters["hold_longest_ms"] = *std::max_element(holds.begin(), holds.end());
  state.counters["work_median_ms"] = median(works);
  state.counters["peak_extra_mb"] = median(extras);
  state.counters["file_mb"] = fileMb;
  state.counters["peak_extra_per_file"] = median(extras) / fileMb;
  state.counters["peak_extra_max_mb"] = *std::max_element(extras.begin(), extras.end());
  state.counters["rss_before_mb"] = first;
  state.counters["rss_after_mb"] = last;
  state.counters["rss_growth_mb"] = last - first;
  store.reset();
}

// The same opening as the app's first: in a process of its own, whose
// threads have taken no memory yet, so that every page the opening touches
// is new to it, as it is to the app at its start. The baseline, in a new
// process as well: reading the file and a bare simdjson parse of its bytes.
// Beside the times, the pages each touched for the first time (minor
// faults), which do not depend on how busy the machine is; and the opening
// with the store's first load of its lists after it, as the app waits for
// both before its first data screen.
struct ChildFigure {
  double ms = -1;
  double newPages = 0;
};

ChildFigure childFigure(const QString& what, const QString& folder) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {"--once-" + what, folder});
  if (!child.waitForFinished(60000) || child.exitCode() != 0) return {};
  const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
  bool ok = words.size() == 2;
  ChildFigure figure;
  if (ok) figure.ms = words[0].toDouble(&ok);
  if (ok) figure.newPages = words[1].toDouble(&ok);
  return ok ? figure : ChildFigure{};
}

void BM_TenYearOpenInANewProcess(benchmark::State& state) {
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), tenYearText());
  double bare = 0, ours = 0, barePages = 0, ourPages = 0, store = 0;
  for (auto _ : state) {
    const ChildFigure b = childFigure("parse", dir.path());
    const ChildFigure o = childFigure("open", dir.path());
    const ChildFigure l = childFigure("load", dir.path());
    if (b.ms < 0 || o.ms < 0 || l.ms < 0) {
      state.SkipWithError("a child run failed");
      return;
    }
    bare += b.ms;
    ours += o.ms;
    barePages += b.newPages;
    ourPages += o.newPages;
    store += l.ms;
    state.SetIterationTime(o.ms / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_and_simdjson_ms"] = bare / n;
  state.counters["open_ms"] = ours / n;
  state.counters["ratio"] = ours / bare;
  state.counters["read_and_simdjson_new_pages"] = barePages / n;
  state.counters["open_new_pages"] = ourPages / n;
  state.counters["open_and_store_ms"] = store / n;
}

// The device settings file of 80,000 keys (1.2 MB) that took start-up 230 s
// when each key searched the ones before it and every key read parsed the
// file again: its first key read by a new `FileMemory` (a look at the file,
// its read and one parse), and the 24 further keys start-up reads, against a
// bare simdjson parse of the same bytes with a parser kept between rounds.
void BM_DeviceFileAgainstSimdjson(benchmark::State& state) {
  std::string text = "{";
  for (int i = 0; i < 80'000; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text.back() = '}';
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("apparaat.json"), text);
  BareSimdjson simdjson(text);
  simdjson.parse();
  double bare = 0, first = 0, rest = 0;
  for (auto _ : state) {
    bare += simdjson.parse();
    FileMemory memory([&] { return dir.path(); });
    auto t = Ticks::now();
    benchmark::DoNotOptimize(memory.read("k40000"));
    first += msSince(t);
    t = Ticks::now();
    for (int key = 0; key < 24; ++key) benchmark::DoNotOptimize(memory.read("focus" + std::to_string(key)));
    rest += msSince(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["simdjson_ms"] = bare / n;
  state.counters["first_key_ms"] = first / n;
  state.counters["ratio"] = first / bare;
  state.counters["24_more_keys_ms"] = rest / n;
}

BENCHMARK(BM_DeviceFileAgainstSimdjson)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TenYearOpenAgainstSimdjson)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TenYearStallsWithStore)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenYearReadAgainAfterAnotherDevice)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TenYearOpenInANewProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TenYearStalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int measureOnce(const std::string& what, const QString& folder) {
  const auto pagesSoFar = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
  };
  const double pages = pagesSoFar();
  const auto t = Ticks::now();
  // Taken before anything read is let go of: the app keeps its study.
  const auto report = [&] {
    std::printf("%.3f %.0f\n", msSince(t), pagesSoFar() - pages);
    std::fflush(stdout);
  };
  if (what == "parse") {
    const std::string bytes = FileSystem::real().read(folder + "/vamsu.json", FileSystem::kMaxReadBytes);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(bytes).get(root)) return 1;
    benchmark::DoNotOptimize(root);
    report();
  } else if (what == "open" || what == "load") {
    StillTimers timers;
    auto opened = LocalBackend::open(appServices(folder, timers));
    finish(opened);
    if (!opened.hasValue() || opened.value()->readError()) return 1;
    if (what == "open") {
      report();
      return 0;
    }
    FileMemory memory([&] { return folder; });
    AppStore store(*opened.value(), memory, Clock::system(), timers);
    finish(store.loadAll());
    if (!store.loaded()) return 1;
    report();
  } else {
    return 2;
  }
  return 0;
}
