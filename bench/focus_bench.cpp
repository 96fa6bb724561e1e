// A frame of the focus card's hush glide and a frame of a time wheel's
// glide, each as it shows in a 390×844 window at pixel ratio 2, beside a
// bare fill of the same image (the baseline, in the same run). A 60 Hz
// frame leaves 16.7 ms; each should stay within a quarter of it.
//
// One frame of the touch moment's touch-in reveal halfway through its
// growing tree at 1200×800, pixel ratio 2: the moment over the real root,
// rendered whole, beside the bare fill of the same image.
//
// One tick of the running face on the real root: the store's one-second
// tick through to the window's repainted pixels at pixel ratio 2, for the
// light card at 1200×800 and the dark face at 390×844, trees off. Counters:
// the repainted region's bounding box and area (logical pixels) beside the
// ring's side, which should bound it.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusGlyphs.h"
#include "app/ui/focusparts/FocusRoundButton.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppTheme.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/ui/screens/focusscreen/FocusCard.h"
#include "app/ui/screens/focusscreen/FocusCardFaces.h"
#include "app/ui/screens/focusscreen/FocusRunning.h"
#include "app/ui/kit/TikMoment.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "bench/LiveRoot.h"
#include "platform/json/Json.h"
#include "platform/motion/ReducedMotion.h"

namespace {

using namespace vamsu::app;
using vamsu::Json;
using namespace std::chrono_literals;

QImage target() {
  QImage image(QSize(390, 844) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  return image;
}

// Runs the event loop (and so the system timers) for a while.
void runFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void render(QWidget& window, QImage& image) {
  image.fill(Qt::black);
  QPainter painter(&image);
  window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void BM_BareFill(benchmark::State& state) {
  QImage image = target();
  for (auto _ : state) {
    image.fill(Qt::black);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);

void BM_HushGlideFrame(benchmark::State& state) {
  QWidget window;
  window.resize(390, 844);
  AppTheme::apply(&window, Brightness::Dark);
  auto* frame = new FocusCardFrame(&window);
  frame->resize(window.size());
  frame->setVisual(new FocusRing({.size = 220, .progress = 0.4}));
  frame->setClock(new KitLabel(QStringLiteral("24:13"), [](const QWidget* w) { return ThemeX::ty(w).clock(); }));
  frame->setSub(QStringLiteral("Blok 1 van 2 · Hoofdstuk 4"));
  FocusRoundLook look;
  look.label = QStringLiteral("Uittikken");
  look.icon = FocusIcon::of(AppIcons::lock, 20, role(&AppColors::accent));
  frame->setButton(new FocusRoundButton(look, [] {}));
  window.show();
  FocusDark::setInView(true);
  frame->setDark(true);
  // Six seconds of rest, then halfway into the 800 ms glide.
  runFor(FocusCardFrame::kRestMs + FocusCardFrame::kHushMs / 2);
  state.counters["hush"] = frame->hushValue();
  QImage image = target();
  for (auto _ : state) render(window, image);
}
BENCHMARK(BM_HushGlideFrame)->Unit(benchmark::kMillisecond);

void BM_TimeWheelGlideFrame(benchmark::State& state) {
  QWidget window;
  window.resize(390, 844);
  AppTheme::apply(&window, Brightness::Dark);
  auto* wheel = new TimeWheel(25min, {}, 60, std::nullopt, &window);
  wheel->move((390 - wheel->width()) / 2, 200);
  window.show();
  QApplication::processEvents();
  wheel->setValue(250min);
  runFor(TimeWheel::kGlideMs / 2);
  QImage image = target();
  for (auto _ : state) render(window, image);
}
BENCHMARK(BM_TimeWheelGlideFrame)->Unit(benchmark::kMillisecond);

// The region the window repainted, in its own logical pixels.
class Repainted : public QObject {
 public:
  explicit Repainted(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~Repainted() override { qApp->removeEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return false;
    region += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(window_, QPoint()));
    return false;
  }

 private:
  QWidget* window_;
};

double areaOf(const QRegion& region) {
  double area = 0;
  for (const QRect& r : region) area += static_cast<double>(r.width()) * r.height();
  return area;
}

// Ticks of the store on the whole second, each through to the repainted
// window: the clock moves one second a tick.
void tickFace(benchmark::State& state, vamsu::bench::LiveRoot& root, const QWidget* ring,
              const QWidget* clock = nullptr) {
  using vamsu::bench::turn;
  // The face settles: the start, the first ticks and any glide of the page.
  root.run(12s, 100ms);
  // Onto the moment just before the next tick.
  const std::int64_t toSecond = 1'000'000 - root.time.nowMicros() % 1'000'000;
  root.time.advance(std::chrono::microseconds((toSecond + 999'000) % 1'000'000));
  turn();
  QRegion last;
  for (auto _ : state) {
    Repainted repainted(root.app.get());
    root.time.advance(1s);
    QCoreApplication::processEvents();
    last = repainted.region;
  }
  const QRect box = last.boundingRect();
  state.counters["region_w"] = box.width();
  state.counters["region_h"] = box.height();
  state.counters["region_area"] = areaOf(last);
  state.counters["ring_side"] = ring ? ring->width() : 0;
  const auto inWindow = [](const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); };
  state.counters["in_ring"] = ring && inWindow(ring).contains(box);
  // Where the clock stands apart from the ring, the two together.
  if (ring && clock) state.counters["in_ring_and_clock"] = (last - (QRegion(inWindow(ring)) + inWindow(clock))).isEmpty();
}

const QByteArray kOneActivity = R"({"version": 1, "tables": {
  "programs": [{"id": "p", "name": "Vwo 5", "years": 1, "trees": false}],
  "courses": [{"id": "wi", "program_id": "p", "name": "Wiskunde"}]}})";


QByteArray stamp(std::int64_t ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

// A course with a year of study, so its tree is grown and grows further.
QByteArray grownStudy() {
  QByteArray rows;
  const std::int64_t day = 86'400'000;
  const std::int64_t start = vamsu::bench::kStartMicros / 1000 - 300 * day;
  for (int i = 0; i < 120; ++i) {
    if (i) rows += ",";
    const std::int64_t at = start + i * 2 * day;
    rows += QByteArray(R"({"id": "s)") + QByteArray::number(i) + R"(", "course_id": "wi", "minutes": 50, "started_at": ")" +
            stamp(at) + R"(", "ended_at": ")" + stamp(at + 50 * 60'000) + "\"}";
  }
  return QByteArray(R"({"version": 1, "tables": {
  "programs": [{"id": "p", "name": "Vwo 5", "years": 1, "trees": true}],
  "courses": [{"id": "wi", "program_id": "p", "name": "Wiskunde", "weekly_goal": 240}],
  "study_sessions": [)") + rows + "]}}";
}

void BM_TouchInRevealFrame(benchmark::State& state) {
  vamsu::testing::FakeTime time(vamsu::bench::kStartMicros);
  vamsu::testing::FakeTime still(vamsu::bench::kStartMicros);
  vamsu::bench::LiveRoot root(grownStudy(), QSize(1200, 800), time, nullptr, &still);
  const std::int64_t start = time.nowMicros() / 1000 - 192'000;
  root.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"mac", true}, {"nfc", true}, {"stappen", true},
                                                   {"toestemming", "ja"}, {"actief", true}, {"start", start},
                                                   {"deelStart", start}, {"sessieId", "proef"}, {"bron", "app"},
                                                   {"slot", true}, {"vakId", "wi"}, {"vak", "Wiskunde"}}));
  root.run(500ms, 100ms);
  TikMoment* moment = TikMoment::instance();
  if (!moment) std::abort();
  ZuveziTap tap;
  tap.at = time.nowMicros() / 1000;
  tap.outcome = QStringLiteral("aan");
  tap.course = QStringLiteral("Wiskunde");
  tap.locked = true;
  moment->show(root.app.get(), tap, true);
  root.run(800ms, 16ms);
  QImage image(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  QWidget& window = *root.app;
  for (auto _ : state) {
    render(window, image);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_TouchInRevealFrame)->Unit(benchmark::kMillisecond);

void BM_BareFillWide(benchmark::State& state) {
  QImage image(QSize(1200, 800) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    image.fill(Qt::black);
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_BareFillWide)->Unit(benchmark::kMillisecond);

void BM_RunningLightCardTick(benchmark::State& state) {
  vamsu::testing::FakeTime time(vamsu::bench::kStartMicros);
  vamsu::testing::FakeTime still(vamsu::bench::kStartMicros);
  qputenv("VAMSU_TAB", "2");
  vamsu::bench::LiveRoot root(kOneActivity, QSize(1200, 800), time, nullptr, &still);
  qunsetenv("VAMSU_TAB");
  root.startFocus(QStringLiteral("wi"));
  root.run(2s, 100ms);
  auto* card = root.app->findChild<FocusCard*>();
  if (!card || !card->running()) std::abort();
  tickFace(state, root, card->running()->ring());
}
BENCHMARK(BM_RunningLightCardTick)->Unit(benchmark::kMillisecond);

void BM_RunningDarkFaceTick(benchmark::State& state) {
  // The tab bar's light holds still, so the second measures the tick alone
  // and not the light's breath (its own frames, while it can be seen).
  vamsu::platform::FixedMotion stillLight(true);
  vamsu::platform::ReducedMotion::install(&stillLight);
  vamsu::testing::FakeTime time(vamsu::bench::kStartMicros);
  vamsu::testing::FakeTime still(vamsu::bench::kStartMicros);
  qputenv("VAMSU_TAB", "2");
  vamsu::bench::LiveRoot root(kOneActivity, QSize(390, 844), time, nullptr, &still);
  qunsetenv("VAMSU_TAB");
  // The lock core's session counting down, as the screenshot runs stage it.
  const std::int64_t start = time.nowMicros() / 1000 - 192'000;
  root.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"mac", true}, {"nfc", true}, {"stappen", true},
                                                   {"toestemming", "ja"}, {"actief", true}, {"start", start},
                                                   {"deelStart", start}, {"sessieId", "proef"}, {"bron", "app"},
                                                   {"blok", 50}, {"pauze", 10}, {"vakId", "wi"},
                                                   {"vak", "Wiskunde"}, {"stopOp", start + 50 * 60 * 1000}}));
  root.run(2s, 100ms);
  auto* face = root.app->findChild<FocusRunning*>();
  if (!face) std::abort();
  tickFace(state, root, face->findChild<FocusRing*>(), face->frame()->clock());
  vamsu::platform::ReducedMotion::install(nullptr);
}
BENCHMARK(BM_RunningDarkFaceTick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window's own pixels at ratio 2, as the ticks repaint them.
  qputenv("QT_SCALE_FACTOR", "2");
  qputenv("TZ", "Europe/Amsterdam");
  qunsetenv("VAMSU_TEST");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
