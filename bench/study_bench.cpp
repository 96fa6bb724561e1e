// The study of ten years of use, opened and committed to, beside what the
// JSON library and the file system alone take for the same bytes.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <fcntl.h>
#include <unistd.h>

#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"
#include "platform/json/Json.h"

using namespace vamsu;
using namespace vamsu::app;

namespace {

// Timers that never fire: the benchmark measures work, not waiting.
class StillTimers final : public TimerSource {
 public:
  TimerId start(std::chrono::milliseconds, std::function<void()>) override { return ++last_; }
  void cancel(TimerId) override {}

 private:
  TimerId last_ = 0;
};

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

BackendServices servicesFor(const QString& folder, TimerSource& timers) {
  BackendServices s;
  s.files = &FileSystem::real();
  s.clock = &Clock::system();
  s.timers = &timers;
  s.nudge = &DownloadNudge::processWide();
  s.dataFolder = folder;
  s.support = folder;
  s.cloudAllowed = false;
  return s;
}

template <typename T>
void finish(const Future<T>& f) {
  while (!f.isDone()) QCoreApplication::processEvents();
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
    auto opened = LocalBackend::open(servicesFor(dir.path(), timers));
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
  auto opened = LocalBackend::open(servicesFor(dir.path(), timers));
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

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

namespace {

using Ticks = std::chrono::steady_clock;
double msSince(Ticks::time_point t) {
  return std::chrono::duration<double, std::milli>(Ticks::now() - t).count();
}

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
      auto opened = LocalBackend::open(servicesFor(dir.path(), timers));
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
  auto opened = LocalBackend::open(servicesFor(dir.path(), timers));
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

}  // namespace
