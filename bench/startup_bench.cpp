// How soon the executable shows its first frame, on an empty data folder
// and on a study of ten years of daily use; the second should stay within
// 1.5 times the first. Each run is the real executable, timed by Qt's own
// painting log against the moment it was started. (Qt's "process" time
// counts from the first message logged, not from the start: the log's
// "boot" time is the monotonic clock, read here too.) Beside the first frame,
// the figures show when App's first page and App's first screen with the
// study's data were drawn.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>

#include "bench/TenYearStudy.h"

namespace {

QTemporaryDir& home() {
  static QTemporaryDir dir;
  return dir;
}

QString dataFolder(bool tenYears) {
  const QString folder = home().filePath(tenYears ? "ten-years" : "empty");
  if (!QDir(folder).exists()) {
    QDir().mkpath(folder);
    if (tenYears) {
      QFile file(folder + "/vamsu.json");
      file.open(QIODevice::WriteOnly);
      const std::string text = vamsu::bench::tenYearStudy();
      file.write(text.data(), static_cast<qint64>(text.size()));
    }
  }
  return folder;
}

struct Run {
  std::optional<double> firstFrame;  // the window's first frame on screen
  std::optional<double> appFrame;    // App's first page drawn
  std::optional<double> firstScreen; // App's first screen with the study's data
  double rssMb = 0;                  // resident memory a second after that screen
  double peakMb = 0;                 // the most it held until then
};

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
Run launch(bool tenYears) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QT_LOGGING_RULES", "qt.widgets.painting=true");
  env.insert("QT_MESSAGE_PATTERN", "%{time boot} %{message}");
  env.insert("XDG_DATA_HOME", home().filePath("data"));
  env.insert("XDG_CONFIG_HOME", home().filePath("config"));
  env.insert("VAMSU_DATA", dataFolder(tenYears));
  env.remove("VAMSU_FOTO");
  env.remove("VAMSU_TEST");
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  const double started = static_cast<double>(clock.msecsSinceReference()) / 1000;
  process.start(binary(), {});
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

std::map<bool, double> firstFrameMs;

void BM_FirstFrame(benchmark::State& state) {
  const bool tenYears = state.range(0) != 0;
  double frame = 0, app = 0, screen = 0, rss = 0, peak = 0;
  for (auto _ : state) {
    const Run run = launch(tenYears);
    if (!run.firstFrame || !run.appFrame || !run.firstScreen) {
      state.SkipWithError("the executable drew no first screen");
      return;
    }
    state.SetIterationTime(*run.firstFrame);
    frame += *run.firstFrame * 1000;
    app += *run.appFrame * 1000;
    screen += *run.firstScreen * 1000;
    rss += run.rssMb;
    peak += run.peakMb;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["app_page_ms"] = app / n;
  state.counters["first_screen_ms"] = screen / n;
  state.counters["rss_mb"] = rss / n;
  state.counters["peak_mb"] = peak / n;
  firstFrameMs[tenYears] = frame / n;
  state.SetLabel(tenYears ? "ten-year study" : "empty data folder");
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (firstFrameMs.count(false) && firstFrameMs.count(true)) {
    std::printf("first frame: empty %.1f ms, ten years %.1f ms, ratio %.2f\n", firstFrameMs[false],
                firstFrameMs[true], firstFrameMs[true] / firstFrameMs[false]);
  }
  return 0;
}
