// How soon the executable shows its first frame, on an empty data folder,
// on a study of ten years of daily use, and on the same study kept in the
// cloud folder (whose storage makes the day's backup at the start); the
// second should stay within 1.5 times the first. The most memory each held
// beyond the empty folder's is compared too: the study in the cloud folder
// within 1.15 times the one kept on this computer. Each run is the real executable, timed by Qt's own
// painting log against the moment it was started. (Qt's "process" time
// counts from the first message logged, not from the start: the log's
// "boot" time is the monotonic clock, read here too.) Beside the first frame,
// the figures show when App's first page and App's first screen with the
// study's data were drawn, and the CPU time the process had used by then.
// With STARTUP_BENCH_BASE naming an earlier build's executable, the two are
// started in turn on the ten-year study and their CPU times compared.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>

#include "bench/TenYearStudy.h"

namespace {

QTemporaryDir& home() {
  static QTemporaryDir dir;
  return dir;
}

// Where the study is: none, on this computer, or in the cloud folder.
enum class Place { empty, here, cloud };

const char* nameOf(Place place) {
  switch (place) {
    case Place::empty:
      return "empty data folder";
    case Place::here:
      return "ten-year study";
    case Place::cloud:
      return "ten-year study in the cloud folder";
  }
  return "";
}

void writeStudy(const QString& folder) {
  QDir().mkpath(folder);
  QFile file(folder + "/vamsu.json");
  file.open(QIODevice::WriteOnly);
  const std::string text = vamsu::bench::tenYearStudy();
  file.write(text.data(), static_cast<qint64>(text.size()));
}

QString dataFolder(bool tenYears) {
  const QString folder = home().filePath(tenYears ? "ten-years" : "empty");
  if (!QDir(folder).exists()) {
    QDir().mkpath(folder);
    if (tenYears) writeStudy(folder);
  }
  return folder;
}

// A data home of its own whose data folder has the marker that the study
// lives in the cloud folder, and the study there. Its backups are taken
// away before each start, so that every start makes the day's.
QString cloudHome() {
  const QString data = home().filePath("cloud-data");
  const QString documents = data + "/TIRLU/iCloud/Documents";
  if (!QDir(documents).exists()) {
    writeStudy(documents);
    QFile marker(data + "/TIRLU/icloud-studie");
    marker.open(QIODevice::WriteOnly);
  }
  QDir(documents + "/Back-ups").removeRecursively();
  return data;
}

bool backedUp() {
  return !QDir(home().filePath("cloud-data/TIRLU/iCloud/Documents/Back-ups")).entryList(QDir::Files).isEmpty();
}

struct Run {
  std::optional<double> firstFrame;  // the window's first frame on screen
  std::optional<double> appFrame;    // App's first page drawn
  std::optional<double> firstScreen; // App's first screen with the study's data
  double cpuMs = 0;                  // user and system time used by that screen
  double rssMb = 0;                  // resident memory a second after that screen
  double peakMb = 0;                 // the most it held until then
};

// The user and system time the process has used, in milliseconds
// (/proc/<pid>/stat: fields 14 and 15, after the name in parentheses).
double cpuMs(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of the process's status in megabytes ("VmRSS", "VmHWM").
double statusMb(qint64 pid, const char* field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QString prefix = QString::fromLatin1(field) + QLatin1Char(':');
  for (const QByteArray& line : status.readAll().split('\n')) {
    const QString text = QString::fromLatin1(line);
    if (text.startsWith(prefix)) return text.mid(prefix.size()).trimmed().split(QLatin1Char(' ')).front().toDouble() / 1024;
  }
  return 0;
}

// The executable measured: the build's own, or another given in
// STARTUP_BENCH_TIRLU (an earlier build, measured in the same run).
QString binary() { return qEnvironmentVariable("STARTUP_BENCH_TIRLU", QStringLiteral(TIRLU_BINARY)); }

// Seconds since the process was started, from the log's own time stamps.
Run launch(Place place, const QString& executable = binary()) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
  env.insert("QT_MESSAGE_PATTERN", "%{time boot} %{message}");
  env.insert("XDG_CONFIG_HOME", home().filePath("config"));
  if (place == Place::cloud) {
    // The cloud folder is only used without a demonstration folder.
    env.insert("XDG_DATA_HOME", cloudHome());
    env.remove("VAMSU_DATA");
  } else {
    env.insert("XDG_DATA_HOME", home().filePath("data"));
    env.insert("VAMSU_DATA", dataFolder(place == Place::here));
  }
  env.remove("VAMSU_FOTO");
  env.remove("VAMSU_TEST");
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  const double started = static_cast<double>(clock.msecsSinceReference()) / 1000;
  process.start(executable, {});
  process.waitForStarted();

  static const QRegularExpression line(R"(^\s*([0-9.]+) (.*)$)");
  Run run;
  QByteArray pending;
  while (!run.firstScreen && process.waitForReadyRead(20000)) {
    pending += process.readAll();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QString text = QString::fromUtf8(pending.left(end));
      pending.remove(0, end + 1);
      const auto m = line.match(text);
      if (!m.hasMatch()) continue;
      const double at = m.captured(1).toDouble() - started;
      const QString what = m.captured(2);
      if (!run.firstFrame && what.startsWith("Flushing top level")) run.firstFrame = at;
      if (!what.startsWith("Drawing")) continue;
      if (!run.appFrame && what.contains("vamsu::app::Home")) run.appFrame = at;
      if (!run.firstScreen && (what.contains("\"setupScreen\"") || what.contains("\"shellPlace\""))) {
        run.firstScreen = at;
        run.cpuMs = cpuMs(process.processId());
      }
    }
  }
  if (run.firstScreen) {
    // What the start leaves held once the first screen's work has settled.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) process.waitForReadyRead(50);
    run.rssMb = statusMb(process.processId(), "VmRSS");
    run.peakMb = statusMb(process.processId(), "VmHWM");
  }
  process.kill();
  process.waitForFinished();
  return run;
}

std::map<Place, double> firstFrameMs;
std::map<Place, double> peakMb;

void BM_FirstFrame(benchmark::State& state) {
  const Place place = static_cast<Place>(state.range(0));
  double frame = 0, app = 0, screen = 0, cpu = 0, rss = 0, peak = 0;
  for (auto _ : state) {
    const Run run = launch(place);
    if (!run.firstFrame || !run.appFrame || !run.firstScreen) {
      state.SkipWithError("the executable drew no first screen");
      return;
    }
    if (place == Place::cloud && !backedUp()) {
      state.SkipWithError("the start made no backup in the cloud folder");
      return;
    }
    state.SetIterationTime(*run.firstFrame);
    frame += *run.firstFrame * 1000;
    app += *run.appFrame * 1000;
    screen += *run.firstScreen * 1000;
    cpu += run.cpuMs;
    rss += run.rssMb;
    peak += run.peakMb;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["app_page_ms"] = app / n;
  state.counters["first_screen_ms"] = screen / n;
  state.counters["cpu_ms"] = cpu / n;
  state.counters["rss_mb"] = rss / n;
  state.counters["peak_mb"] = peak / n;
  firstFrameMs[place] = frame / n;
  peakMb[place] = peak / n;
  state.SetLabel(nameOf(place));
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The ten-year study's first data screen, this build against the one named
// in STARTUP_BENCH_BASE, started in turn (the order swapped every pair, so
// neither gains from what the other left in the page cache): the CPU time
// each used by that screen, the ratio of their sums, and in how many pairs
// this build used no more.
void BM_TenYearsAgainstBase(benchmark::State& state) {
  const QString base = qEnvironmentVariable("STARTUP_BENCH_BASE");
  if (base.isEmpty()) {
    state.SkipWithError("STARTUP_BENCH_BASE names no earlier build");
    return;
  }
  double ours = 0, theirs = 0;
  int pairs = 0, notHigher = 0;
  for (auto _ : state) {
    const bool baseFirst = pairs % 2 == 0;
    const Run first = launch(Place::here, baseFirst ? base : binary());
    const Run second = launch(Place::here, baseFirst ? binary() : base);
    const Run& mine = baseFirst ? second : first;
    const Run& earlier = baseFirst ? first : second;
    if (!mine.firstScreen || !earlier.firstScreen) {
      state.SkipWithError("an executable drew no first screen");
      return;
    }
    state.SetIterationTime((mine.cpuMs + earlier.cpuMs) / 1000);
    ours += mine.cpuMs;
    theirs += earlier.cpuMs;
    notHigher += mine.cpuMs <= earlier.cpuMs ? 1 : 0;
    ++pairs;
  }
  state.counters["cpu_ms"] = ours / pairs;
  state.counters["base_cpu_ms"] = theirs / pairs;
  state.counters["cpu_ratio"] = theirs > 0 ? ours / theirs : 0;
  state.counters["pairs_not_higher"] = notHigher;
  state.SetLabel("ten-year study against STARTUP_BENCH_BASE");
}
BENCHMARK(BM_TenYearsAgainstBase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (firstFrameMs.count(Place::empty) && firstFrameMs.count(Place::here)) {
    std::printf("first frame: empty %.1f ms, ten years %.1f ms, ratio %.2f\n", firstFrameMs[Place::empty],
                firstFrameMs[Place::here], firstFrameMs[Place::here] / firstFrameMs[Place::empty]);
  }
  if (peakMb.count(Place::empty) && peakMb.count(Place::here) && peakMb.count(Place::cloud)) {
    const double here = peakMb[Place::here] - peakMb[Place::empty];
    const double cloud = peakMb[Place::cloud] - peakMb[Place::empty];
    std::printf("peak beyond the empty folder: kept here %.1f MB, in the cloud folder %.1f MB, ratio %.2f\n", here,
                cloud, cloud / here);
  }
  return 0;
}
