// The study-time chart on the study of ten years, the clock at its last day:
// the day series of its busiest course (default axis) beside a bare pass
// over the same typed rows that keeps that course's rows and adds their
// minutes, and beside a local date per row; the all-courses series
// of the year; one paint at pixel ratio 2 of the course chart (700 × 124)
// and of the all-courses year chart (1200 × 148, unzoomed and at its
// largest zoom); one pan step with its repaint. Targets: the series within
// 3× the bare pass, the year series under 2 ms, each paint and pan step
// within a quarter of a 60 Hz frame (4.2 ms).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "platform/json/Json.h"
#include "app/data/chart/StudyChartModel.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/chart/StudyChart.h"
#include "app/ui/chart/StudyChartPainter.h"
#include "bench/BenchSupport.h"
#include "bench/TenYearStudy.h"
#include "platform/files/FileSystem.h"
#include "platform/memory/HeapTuning.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

using namespace vamsu;
using namespace vamsu::app;
using namespace vamsu::bench;

namespace {

// Noon on the study's last day.
class FixedClock final : public Clock {
 public:
  std::int64_t nowMicros() const override { return 1'735'646'400'000'000; }  // 2024-12-31 12:00 UTC
};

// The backend's services hold plain pointers to the timers and the clock, so these are declared
// first and outlive it.
struct Loaded {
  QTemporaryDir dir;
  StillTimers timers;
  FixedClock clock;
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<FileMemory> memory;
  std::unique_ptr<AppStore> store;
};

// Writes, opens and loads the study on the first call and hands out the same one afterwards.
// Loading waits by running the event loop, so the application object must exist by then. The
// benchmarks first call it ahead of their timed loop, which keeps loading out of the figures. The
// object is never deleted, so nothing of it is torn down after the application has gone.
Loaded& loaded() {
  static Loaded* l = [] {
    auto* l = new Loaded;
    FileSystem::real().writeFlushed(l->dir.filePath("vamsu.json"), bench::tenYearStudy());
    auto opened = LocalBackend::open(localServices(l->dir.path(), l->timers, l->clock));
    finish(opened);
    l->backend = opened.value();
    l->memory = std::make_unique<FileMemory>([l] { return l->dir.path(); });
    l->store = std::make_unique<AppStore>(*l->backend, *l->memory, l->clock, l->timers);
    finish(l->store->loadAll());
    return l;
  }();
  return *l;
}

const ChartPalette kPalette{{0xff3366cc, 0xffcc6633, 0xff33cc66, 0xff6633cc, 0xffcccc33, 0xff33cccc, 0xffcc3366,
                             0xff999933, 0xff339999, 0xff993399},
                            0xff999999};

// The course with the most rows, not the most minutes. On a tie the first in string order wins:
// 50,000 rows over 64 courses give c0 to c15 782 each and the rest 781, so the answer is c0. There
// must be at least one session, since the largest entry is dereferenced.
QString busiest(const AppStore& store) {
  std::map<QString, std::int64_t> rows;
  for (const StudySession& s : *store.studySessions()) rows[s.courseId.value_or(QString())] += 1;
  return std::max_element(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The clock's date in the local time zone. Noon UTC makes it 31 December in every zone less than
// twelve hours ahead of UTC.
QDate today() { return QDateTime::fromMSecsSinceEpoch(loaded().clock.nowMicros() / 1000).date(); }

// Each iteration runs three passes over the same rows in turn and sums their times apart, so the
// ratios compare work done under the same conditions. The benchmark's own time covers all three
// together; the counters carry the separate results.
void BM_CourseSeriesAgainstABarePass(benchmark::State& state) {
  const AppStore& store = *loaded().store;
  const QString course = busiest(store);
  const auto& rows = *store.studySessions();
  double bare = 0, ours = 0, dates = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    std::int64_t sum = 0;
    for (const StudySession& s : rows) {
      if (s.courseId == course) sum += s.minutes;
    }
    benchmark::DoNotOptimize(sum);
    bare += msSince(t);
    t = Ticks::now();
    const DaySeries series = daySeries(rows, *store.courses(), kPalette, course, std::nullopt, today(), 700);
    benchmark::DoNotOptimize(series.days.data());
    ours += msSince(t);
    t = Ticks::now();
    // The sum means nothing in itself; it keeps the compiler from dropping the date work.
    std::int64_t days = 0;
    for (const StudySession& s : rows) {
      if (s.courseId == course) days += s.startedOn().day();
    }
    benchmark::DoNotOptimize(days);
    dates += msSince(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters["series_ms"] = ours / n;
  state.counters["ratio"] = ours / bare;
  state.counters["local_dates_ratio"] = dates / bare;
}
BENCHMARK(BM_CourseSeriesAgainstABarePass)->Unit(benchmark::kMillisecond);

void BM_YearSeriesOfAllCourses(benchmark::State& state) {
  const AppStore& store = *loaded().store;
  for (auto _ : state) {
    const DaySeries series =
        daySeries(*store.studySessions(), *store.courses(), kPalette, std::nullopt, ChartPeriod::year, today(), 1200);
    benchmark::DoNotOptimize(series.days.data());
  }
}
BENCHMARK(BM_YearSeriesOfAllCourses)->Unit(benchmark::kMillisecond);

StudyChartPainter painterOf(const std::vector<ChartDay>& days) {
  StudyChartPainter p;
  p.steps = chartSteps(days, weeklyAt(days));
  p.top = chartViewOf(days).top;
  p.lineColor = QColor(30, 30, 30);
  p.gridColor = QColor(220, 220, 220);
  return p;
}

// The image has twice the logical size at ratio 2, so drawing stays in logical units: 700 × 124
// becomes 1400 × 248 pixels. The steps are worked out before the loop, so an iteration covers the
// fill, the clip and the paint, but not the building of the series.
void paintBench(benchmark::State& state, const std::vector<ChartDay>& days, QSize size) {
  QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  const StudyChartPainter p = painterOf(days);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(QRect(QPoint(), size));
    p.paint(painter, QSizeF(size));
  }
  state.counters["steps"] = static_cast<double>(p.steps.size());
}

void BM_PaintCourseChart(benchmark::State& state) {
  const AppStore& store = *loaded().store;
  const DaySeries s = daySeries(*store.studySessions(), *store.courses(), kPalette, busiest(store), std::nullopt,
                                today(), 700);
  paintBench(state, s.days, {700, 124});
}
BENCHMARK(BM_PaintCourseChart)->Unit(benchmark::kMillisecond);

std::vector<ChartDay> yearDays() {
  const AppStore& store = *loaded().store;
  return daySeries(*store.studySessions(), *store.courses(), kPalette, std::nullopt, ChartPeriod::year, today(), 1200)
      .days;
}

void BM_PaintYearChart(benchmark::State& state) { paintBench(state, yearDays(), {1200, 148}); }
BENCHMARK(BM_PaintYearChart)->Unit(benchmark::kMillisecond);

void BM_PaintYearChartAtLargestZoom(benchmark::State& state) {
  std::vector<ChartDay> days = yearDays();
  // The factor that makes one day 44 wide, taken before the x values change.
  const double zoom = 44 / dayWidthOf(days);
  // Keeps the middle of the chart in place: with days 4 wide the zoom is 11 and the pan about
  // 545.5, so 600 stays at 600 while 545.5 moves to 0.
  const double pan = 600 - 600 / zoom;
  for (ChartDay& d : days) d.x = (d.x - pan) * zoom;
  paintBench(state, days, {1200, 148});
}
BENCHMARK(BM_PaintYearChartAtLargestZoom)->Unit(benchmark::kMillisecond);

// One step of a drag on the zoomed year chart: the new shown days, steps and
// view, and the repaint.
void BM_PanStepWithRepaint(benchmark::State& state) {
  StudyChart chart(yearDays(), 148, true, true);
  chart.resize(1200, 148);
  chart.zoomTo(1000, 300);
  QImage image(QSize(1200, 148) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  // Read back from the chart, not taken from the request, so the drag starts at the offset it
  // really holds.
  double offset = chart.panOffset();
  double sign = 1;
  for (auto _ : state) {
    offset += sign * 3;
    // Turns the drag round near the ends: from 300 the offset climbs by 3 to 1101, which is still
    // shown, then comes down to 99 and climbs again.
    if (offset > 1100 || offset < 100) sign = -sign;
    chart.zoomTo(chart.zoomLevel(), offset);
    image.fill(Qt::white);
    // Paints straight into the image, so the chart need not be shown and no paint event has to be
    // awaited.
    chart.render(&image);
  }
  state.counters["zoom"] = chart.zoomLevel();
}
BENCHMARK(BM_PanStepWithRepaint)->Unit(benchmark::kMillisecond);

// The trend as one antialiased stroked path, beside its segments drawn apart
// with round caps (what the painter does).
void BM_TrendAsOnePathAgainstSegments(benchmark::State& state) {
  std::vector<ChartDay> days = yearDays();
  const double zoom = 44 / dayWidthOf(days);
  // A quarter of the largest zoom: a day is 11 wide, so about 109 fit in 1200 and later ones lie
  // off to the right.
  for (ChartDay& d : days) d.x *= zoom / 4;
  const StudyChartPainter p = painterOf(days);
  std::vector<QPointF> points;
  for (const ChartStep& s : p.steps) points.emplace_back((s.left + s.right) / 2, StudyChartPainter::yOf(s.total(), p.top, 148));
  QImage image(QSize(1200, 148) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  const QPen pen(QColor(30, 30, 30), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  double whole = 0, apart = 0;
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    auto t = Ticks::now();
    QPainterPath path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
    painter.drawPath(path);
    whole += msSince(t);
    t = Ticks::now();
    std::vector<QLineF> lines;
    for (std::size_t i = 1; i < points.size(); ++i) {
      // Leaves out a segment wholly beside the image. The pen reaches 0.75 past a point, so a
      // margin of 2 loses nothing visible: 1198 to 1209 is drawn, 1209 to 1220 is not. The path
      // above has no such cut and takes in every point.
      if (std::max(points[i - 1].x(), points[i].x()) < -2 || std::min(points[i - 1].x(), points[i].x()) > 1202) continue;
      lines.emplace_back(points[i - 1], points[i]);
    }
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    apart += msSince(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["path_ms"] = whole / n;
  state.counters["segments_ms"] = apart / n;
  state.counters["ratio"] = whole / apart;
}
BENCHMARK(BM_TrendAsOnePathAgainstSegments)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // As the app runs.
  vamsu::tuneHeaps();
  // Must precede the application object, which picks its platform when it is made.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
