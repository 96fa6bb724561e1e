// Opening an edit sheet in a 1200×800 window at pixel ratio 2 (building it,
// laying it out and its first paint): a title field, the course choice over
// the 64 courses of the study of ten years, a date field, two choices and a
// notes field; and the assessment sheet of a grade item; each beside a bare
// fill of the same image in the same run.
// Target: within one frame at 60 Hz (16.7 ms).
// Also each frame of the touching sheet's time wheel opening (200 ms, from
// the tap on the time row): the drawer's step on the clock, the layout it
// asks for and the paint of the window, the worst frame against a bare
// fill of the same image.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <vector>

#include "platform/json/Json.h"

#include "platform/json/Json.h"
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
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/AssessmentSheet.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/screens/lockscreen/TikkenSheet.h"
#include "app/ui/kit/Pressable.h"
#include <QMouseEvent>
#include "app/data/lockmodel/ZuveziState.h"
#include "platform/motion/ReducedMotion.h"
#include "tests/support/FakeTime.h"
#include "app/ui/theme/AppTheme.h"
#include "bench/BenchSupport.h"
#include "bench/TenYearStudy.h"
#include "platform/files/FileSystem.h"
#include "platform/memory/HeapTuning.h"

using namespace vamsu;
using namespace vamsu::app;
using namespace vamsu::bench;

namespace {

QImage target() {
  QImage image(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  return image;
}

QWidget* taskSheet(QWidget* parent) {
  const std::vector<Choice::Option> priorities{{QStringLiteral("low"), QStringLiteral("Laag")},
                                               {QStringLiteral("medium"), QStringLiteral("Normaal")},
                                               {QStringLiteral("high"), QStringLiteral("Hoog")}};
  const std::vector<Choice::Option> kinds{{QStringLiteral("read"), QStringLiteral("Lezen")},
                                          {QStringLiteral("write"), QStringLiteral("Schrijven")},
                                          {QStringLiteral("learn"), QStringLiteral("Leren")},
                                          {QStringLiteral("do"), QStringLiteral("Maken")}};
  auto* title = sheetText(QStringLiteral("Titel"), QStringLiteral("Hoofdstuk 3"), {}, parent);
  auto* course = new Labeled(QStringLiteral("Vak"), new CourseChoice(QStringLiteral("c5"), {}, parent), parent);
  auto* due = new DateField(QDate(2024, 12, 20), {}, QStringLiteral("Deadline"), true, parent);
  auto* priority = new Labeled(QStringLiteral("Prioriteit"),
                               new Choice(priorities, QVariant(QStringLiteral("medium")), {}, {}, parent), parent);
  auto* kind = new Labeled(QStringLiteral("Soort"), new Choice(kinds, std::nullopt, {}, {.allowNone = true}, parent),
                           parent);
  auto* notes = sheetText(QStringLiteral("Notities"), QString(), {.lines = 3}, parent);
  return new SheetFrame({.title = QStringLiteral("Taak"),
                         .children = {title, course, due, priority, kind, notes},
                         .onSave = [] { return done(); },
                         .onDelete = [] {}},
                        parent);
}

// Opens the sheet `build` makes for the loaded study, again and again.
template <typename Build>
void measureOpening(benchmark::State& state, Build build, const char* counter) {
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), bench::tenYearStudy());
  StillTimers timers;
  auto opened = LocalBackend::open(localServices(dir.path(), timers));
  finish(opened);
  if (!opened.hasValue()) {
    state.SkipWithError("open failed");
    return;
  }
  FileMemory memory([&] { return dir.path(); });
  AppStore store(*opened.value(), memory, Clock::system(), timers);
  finish(store.loadAll());

  QWidget window;
  window.resize(1200, 800);
  AppTheme::apply(&window, Brightness::Light);
  StoreScope scope(store, &window);
  auto* page = new PhoneFrame(new QWidget, &window);
  page->resize(window.size());
  window.show();
  QApplication::processEvents();
  QImage image = target();

  double bare = 0, ours = 0;
  for (auto _ : state) {
    auto t = Ticks::now();
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
    bare += msSince(t);

    t = Ticks::now();
    Route* route = RootNavigator::of(page->page())->push(Route::Kind::Sheet, build(store));
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    ours += msSince(t);
    route->pop();
    // The event loop runs between two openings in the app: what the last
    // one posted must not pile up for the next to wade through.
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters[counter] = ours / n;
  state.counters["ratio"] = ours / bare;
  state.counters["courses"] = static_cast<double>(store.courses()->size());
}
void BM_SheetOpenAgainstABareFill(benchmark::State& state) {
  measureOpening(state, [](AppStore&) { return taskSheet; }, "sheet_ms");
}
BENCHMARK(BM_SheetOpenAgainstABareFill)->Unit(benchmark::kMillisecond)->Iterations(50);

// The assessment sheet of a grade item of the ten years: its name, kind,
// dates, times, place, weight and grade, attempt and result choices and
// notes, over the item's course.
void BM_AssessmentSheetOpenAgainstABareFill(benchmark::State& state) {
  measureOpening(
      state,
      [](AppStore& store) -> std::function<QWidget*(QWidget*)> {
        GradeItem item = store.gradeItems()->empty() ? GradeItem{} : store.gradeItems()->back();
        return [item](QWidget* parent) { return new AssessmentSheet(item.courseId, item, std::nullopt, parent); };
      },
      "assessment_ms");
}
BENCHMARK(BM_AssessmentSheetOpenAgainstABareFill)->Unit(benchmark::kMillisecond)->Iterations(50);

// The touching sheet opened with its time wheel, frame by frame through the
// wheel's 200 ms opening on the store's clock.
void BM_TimeWheelOpeningFrames(benchmark::State& state) {
  QTemporaryDir dir;
  FileSystem::real().writeFlushed(dir.filePath("vamsu.json"), bench::tenYearStudy());
  testing::FakeTime time(1'718'021'263'611'000);
  StillTimers still;
  auto opened = LocalBackend::open(localServices(dir.path(), still));
  finish(opened);
  if (!opened.hasValue()) {
    state.SkipWithError("open failed");
    return;
  }
  FileMemory memory([&] { return dir.path(); });
  AppStore store(*opened.value(), memory, time, time);
  finish(store.loadAll());
  store.lockBridge().setZuvezi(ZuveziState::fromMap(
      Json{{"mac", true}, {"nfc", true}, {"stappen", true}, {"toestemming", "ja"},
           {"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}}}));
  platform::FixedMotion motion(false);
  platform::ReducedMotion::install(&motion);

  QWidget window;
  window.resize(1200, 800);
  AppTheme::apply(&window, Brightness::Light);
  StoreScope scope(store, &window);
  auto* page = new PhoneFrame(new QWidget, &window);
  page->resize(window.size());
  window.show();
  QApplication::processEvents();
  QImage image = target();

  double bare = 0, worst = 0, sum = 0, first = 0;
  long frames = 0;
  std::vector<double> worstPerIteration;
  for (auto _ : state) {
    auto t = Ticks::now();
    image.fill(Qt::white);
    benchmark::DoNotOptimize(image.constBits());
    bare += msSince(t);

    // The sheet first, as the user sees it before tapping the time.
    Route* route = RootNavigator::of(page->page())->push(
        Route::Kind::Sheet, [](QWidget* parent) { return new TikkenSheet(false, parent); });
    QApplication::sendPostedEvents();
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    // A tap on the time row opens the wheel.
    QWidget* row = route->findChild<QWidget*>(QStringLiteral("standaardtijd"));
    auto* press = row ? row->findChild<Pressable*>() : nullptr;
    if (!press) {
      state.SkipWithError("no time row");
      return;
    }
    const QPointF at = QRectF(press->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, press->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent up(QEvent::MouseButtonRelease, at, press->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(press, &down);
    QApplication::sendEvent(press, &up);
    double iterationWorst = 0;
    for (int elapsed = 0; elapsed < TikkenSheet::kWheelMs + 16; elapsed += 16) {
      t = Ticks::now();
      time.advance(std::chrono::milliseconds(16));
      QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      image.fill(Qt::white);
      {
        QPainter painter(&image);
        window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
      }
      const double ms = msSince(t);
      worst = std::max(worst, ms);
      iterationWorst = std::max(iterationWorst, ms);
      if (elapsed == 0) first += ms;
      sum += ms;
      ++frames;
    }
    worstPerIteration.push_back(iterationWorst);
    route->pop();
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  platform::ReducedMotion::install(nullptr);
  const double n = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = bare / n;
  state.counters["frame_ms"] = sum / static_cast<double>(frames);
  state.counters["worst_frame_ms"] = worst;
  state.counters["first_frame_ms"] = first / n;
  // A loaded machine stalls a frame now and then: the median opening's
  // worst frame says what the drawer costs.
  std::sort(worstPerIteration.begin(), worstPerIteration.end());
  state.counters["median_worst_ms"] = worstPerIteration.empty() ? 0 : worstPerIteration[worstPerIteration.size() / 2];
  state.counters["ratio"] = (sum / static_cast<double>(frames)) / (bare / n);
}
BENCHMARK(BM_TimeWheelOpeningFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // As the app runs.
  vamsu::tuneHeaps();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
