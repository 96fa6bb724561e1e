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
// started in turn on the ten-year study and their CPU times compared. Last,
// the executable on the study in the cloud folder while another device
// replaces it ten times: what it holds before and after reading it again.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/data/study/StudyFile.h"
#include "bench/TenYearStudy.h"

namespace {

QTemporaryDir& home() {
  static QTemporaryDir dir;
  return dir;
}

// Where the study is: none, on this computer, or in the cloud folder (the
// last in a data home of its own, where another device replaces it).
enum class Place { empty, here, cloud, cloudReadAgain };

const char* nameOf(Place place) {
  switch (place) {
    case Place::empty:
      return "empty data folder";
    case Place::here:
      return "ten-year study";
    case Place::cloud:
      return "ten-year study in the cloud folder";
    case Place::cloudReadAgain:
      return "ten-year study in the cloud folder, replaced ten times";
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
QString cloudHome(Place place = Place::cloud) {
  const QString data = home().filePath(place == Place::cloud ? "cloud-data" : "cloud-read-again");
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
// (/proc/<pid>/stat: fields 14 and 15, after the name in parentheses); the
// same of one of its threads from /proc/<pid>/task/<tid>/stat.
double cpuMsOf(const QString& statPath) {
  QFile stat(statPath);
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray text = stat.readAll();
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return 0;
  return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuMs(qint64 pid) { return cpuMsOf(QStringLiteral("/proc/%1/stat").arg(pid)); }

// The CPU time of the app pool's threads (named after the pool), which do
// a study's reads and the store's; the UI thread keeps drawing the swaying
// trees meanwhile.
double poolCpuMs(qint64 pid) {
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  double sum = 0;
  for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "app pool") {
      sum += cpuMsOf(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
    }
  }
  return sum;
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
// `meanwhile`, when given, runs once the first screen has settled, before
// the process is ended.
Run launch(Place place, const QString& executable = binary(),
           const std::function<void(QProcess&)>& meanwhile = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
  env.insert("QT_MESSAGE_PATTERN", "%{time boot} %{message}");
  env.insert("XDG_CONFIG_HOME", home().filePath("config"));
  if (place == Place::cloud || place == Place::cloudReadAgain) {
    // The cloud folder is only used without a demonstration folder.
    env.insert("XDG_DATA_HOME", cloudHome(place));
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
    if (meanwhile) meanwhile(process);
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

// Lets the process run for `ms`, its log read and dropped so that it never
// waits on a full pipe.
void runFor(QProcess& process, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    process.waitForReadyRead(std::max<qint64>(1, std::min<qint64>(50, ms - clock.elapsed())));
    process.readAll();
  }
}

// Waits until the app pool's threads have used at least `work` ms of CPU
// time since `from` and then none (under 3 ms) for a second: a read again
// is done, and the memory it let go of handed back. False when that takes
// over 60 s.
bool waitUntilPoolWorkedAndQuiet(QProcess& process, double from, double work) {
  QElapsedTimer clock;
  clock.start();
  double last = from;
  bool worked = false;
  while (clock.elapsed() < 60000) {
    runFor(process, 1000);
    const double now = poolCpuMs(process.processId());
    if (worked && now - last < 3) return true;
    worked = worked || now - from >= work;
    last = now;
  }
  return false;
}

// What /proc/<pid>/smaps_rollup says of a field, in megabytes.
double rollupMb(qint64 pid, const char* field) {
  QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!rollup.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(field) + ':';
  for (const QByteArray& line : rollup.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

// The executable on the ten-year study in the cloud folder while another
// device replaces the file ten times, a session's minutes changed each
// time (a new file renamed over the old, as a sync does): the watch sees
// each new stamp and reads the study again. Per start, what the process
// held once its start had settled and after the tenth read had; per read,
// the most it held beyond what it held just before, against the file's
// size, and how many of those peaks went beyond twice the file.
void BM_TenYearReadAgainInTheCloudFolder(benchmark::State& state) {
  const std::string text = vamsu::bench::tenYearStudy();
  const vamsu::app::Study study = vamsu::app::parseStudy(text);
  const vamsu::app::Rows& sessions = study.rows("study_sessions");
  const double fileMb = static_cast<double>(text.size()) / (1024 * 1024);
  const QString documents = cloudHome(Place::cloudReadAgain) + "/TIRLU/iCloud/Documents";
  std::vector<double> before, after, peaks, huge;
  int replaced = 0;
  bool failed = false;
  for (auto _ : state) {
    writeStudy(documents);
    const Run run = launch(Place::cloudReadAgain, binary(), [&](QProcess& process) {
      const qint64 pid = process.processId();
      if (!waitUntilPoolWorkedAndQuiet(process, poolCpuMs(pid), 0)) failed = true;
      before.push_back(statusMb(pid, "VmRSS"));
      for (int round = 0; round < 10 && !failed; ++round) {
        const vamsu::app::Row& row = sessions[static_cast<std::size_t>(replaced * 997) % sessions.size()];
        const auto changed = vamsu::app::updateRow(study, "study_sessions", (*row)["id"].text(),
                                                   vamsu::Json{{"minutes", 100 + replaced % 50}});
        ++replaced;
        if (!changed) {
          failed = true;
          break;
        }
        const std::string bytes = vamsu::app::encodeStudy(*changed);
        const double steady = statusMb(pid, "VmRSS");
        QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        if (refs.open(QIODevice::WriteOnly)) refs.write("5");  // the peak becomes what it holds now
        refs.close();
        QFile next(documents + "/vamsu.json.elders");
        next.open(QIODevice::WriteOnly);
        next.write(bytes.data(), static_cast<qint64>(bytes.size()));
        next.close();
        ::rename(QFile::encodeName(next.fileName()).constData(),
                 QFile::encodeName(documents + "/vamsu.json").constData());
        // A read again takes well over 30 ms of CPU time; the watch looks
        // every 2 s.
        if (!waitUntilPoolWorkedAndQuiet(process, poolCpuMs(pid), 30)) failed = true;
        peaks.push_back(statusMb(pid, "VmHWM") - steady);
        std::fprintf(stderr, "read again %d: held %.1f MB before, %.1f MB after, peak %.1f MB over before\n",
                     round + 1, steady, statusMb(pid, "VmRSS"), peaks.back());
      }
      after.push_back(statusMb(pid, "VmRSS"));
      huge.push_back(rollupMb(pid, "AnonHugePages"));
    });
    if (!run.firstScreen || failed) {
      state.SkipWithError("the executable drew no first screen or did not read the study again");
      return;
    }
    state.SetIterationTime(*run.firstScreen);
  }
  const auto mean = [](const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
  };
  state.counters["rss_before_mb"] = mean(before);
  state.counters["rss_after_mb"] = mean(after);
  state.counters["rss_growth_mb"] = mean(after) - mean(before);
  state.counters["huge_pages_after_mb"] = mean(huge);
  state.counters["peak_over_steady_max_mb"] = *std::max_element(peaks.begin(), peaks.end());
  state.counters["file_mb"] = fileMb;
  state.counters["peaks_over_2_files"] =
      static_cast<double>(std::count_if(peaks.begin(), peaks.end(), [&](double p) { return p > 2 * fileMb; }));
  state.counters["reads_again"] = static_cast<double>(peaks.size());
  state.SetLabel(nameOf(Place::cloudReadAgain));
}
BENCHMARK(BM_TenYearReadAgainInTheCloudFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
