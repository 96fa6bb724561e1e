/*
 * Turns the time spent at a meal into a growing tree, and runs a host widget that watches the lock
 * state for a finished meal or a due question. The tree's side is stateless: slot() measures the
 * elapsed time, tree() builds the configuration from it, and a ground line is painted behind. The
 * host reads the store through TafelStore and looks again on each focus change and, while it is
 * shown, on a repeating timer. What check() finds is put off through later(), with flags set
 * beforehand so that a second look doesn't queue it twice.
 */
#include "app/ui/tree/Tafel.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "app/data/lock/ZuveziTap.h"
#include "app/data/store/AppStore.h"
#include "app/data/tree/TreeOf.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focus/FocusGeometry.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/root/RootNavigator.h"
#include "app/ui/root/StoreScope.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/tree/TafelVraagSheet.h"
#include "app/ui/tree/TreeMotion.h"
#include "platform/time/Aligned.h"
#include "platform/time/Clock.h"

namespace vamsu::app::tree {

// ---- The meal tree ---------------------------------------------------------

Duration Tafel::elapsed(const FocusSession& session, Moment now) {
  // A session start later than `now` counts as zero, not as negative time.
  return std::max(Duration(0), now - session.start);
}

TreeState Tafel::state(Duration elapsed) {
  // Progress over 90 minutes in milliseconds: 27 minutes are 1'620'000 / 5'400'000 = 0.3. From 1
  // on the tree is full and the week counts as met.
  const double x = double(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) / 5'400'000.0;
  TreeState s;
  if (x >= 1) {
    s.growth = 1.0;
    s.weekMet = true;
    return s;
  }
  s.growth = TreeOf::growthOf(std::max(x, 0.0));
  return s;
}

std::optional<FirstMinute> Tafel::firstMinute(Duration elapsed) {
  // At a count of 60'000'000 the first minute is over, and the tree follows state() alone.
  if (elapsed.count() > 59'999'999) return std::nullopt;
  FirstMinute m;
  m.elapsed = elapsed;
  m.moving = true;
  // The state that the first minute leads up to: 60 s are 60'000 / 5'400'000, about 0.011 of the
  // way.
  m.after = state(std::chrono::seconds(60));
  return m;
}

QString Tafel::codeOf(const std::optional<QString>& code, const std::optional<ZuveziState>& lock) {
  // A given code wins even when it is empty: it then ends in the fallback below, not in the lock's
  // table code.
  const std::optional<QString> chosen = code ? code : lock ? lock->tableCode : std::nullopt;
  return chosen && !chosen->isEmpty() ? *chosen : QStringLiteral("tafel");
}

// 0 stands for no session, a session without a course, and a course that is no longer in the
// store.
int Tafel::colorOf(const AppStore& store, const std::optional<FocusSession>& session) {
  if (!session || !session->courseId) return 0;
  for (const Course& c : *store.courses()) {
    if (c.id == *session->courseId) return c.color;
  }
  return 0;
}

CourseTree::Config Tafel::tree(const AppStore& store, Duration elapsed, const std::optional<FocusSession>& session,
                               double size, const std::optional<QString>& code, bool done, bool ground,
                               double reveal) {
  CourseTree::Config c;
  c.code = codeOf(code, store.zuvezi());
  // A finished meal shows the full tree however short it was, and sets no first minute.
  if (done) {
    c.state = state(kFull);
  } else {
    c.state = state(elapsed);
    c.firstMinute = firstMinute(elapsed);
  }
  c.color = courseColor(colorOf(store, session));
  c.size = size;
  c.reveal = reveal;
  c.ground = ground;
  c.animate = true;
  c.wind = true;
  c.fit = 1;
  return c;
}

QString Tafel::line() { return tr4("Aan tafel", "At the table", "À table", "Am Tisch"); }

namespace {

// The ground line under the meal tree, in the palette's line colour.
class TafelGround final : public KitWidget {
 public:
  TafelGround(double groundY, QWidget* parent) : KitWidget(parent), groundY_(groundY) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).line);
    const double w = width();
    // Leaves 18 % free at either side and centres the 2.5 px bar on groundY_: at a width of 300 it
    // runs from x = 54 to 246.
    p.drawRoundedRect(QRectF(0.18 * w, groundY_ - 1.25, w - 2 * 0.18 * w, 2.5), 2, 2);
  }

 private:
  double groundY_;
};

}  // namespace

QWidget* Tafel::slot(const AppStore& store, QSizeF box, Moment now, const std::optional<FocusSession>& session,
                     const std::optional<QString>& code, bool done, double reveal, QWidget* parent) {
  const double groundY = FocusCardLayout::groundIn(box);
  // The tree's square stands with 94 % of its height above the ground line, so its side is limited
  // by the width and by the room above the line. A box 300 wide with groundY 188 gives min(300,
  // 200) = 200, placed at x = 50, y = 0.
  const double c = std::min(box.width(), groundY / 0.94);
  const Duration inMeal = session ? elapsed(*session, now) : Duration::zero();
  auto* stack = new TafelGround(groundY, parent);
  stack->resize(box.toSize());
  // The tree is a child of the ground widget, so it is drawn over the line and deleted with it.
  // Its own ground is off because TafelGround paints one.
  auto* view = new CourseTree(tree(store, inMeal, session, c, code, done, false, reveal), stack);
  view->setGeometry(QRectF((box.width() - c) / 2, groundY - 0.94 * c, c, c).toRect());
  return stack;
}

// ---- The store's side -------------------------------------------------------

namespace {

// Holds only a reference, so the AppStore has to outlive this adapter.
class StoreTafel final : public TafelStore {
 public:
  explicit StoreTafel(AppStore& store) : store_(store) {}
  std::optional<ZuveziState> lockState() const override { return store_.zuvezi(); }
  std::optional<FocusSession> session() const override {
    // A session of this store's own goes before a mirrored one.
    if (auto own = store_.ownSession()) return own;
    return store_.mirroredSession();
  }
  Moment now() const override { return momentOfMicros(store_.clock().nowMicros()); }
  Future<StopResult> tableDone() override { return store_.tableDone(); }
  Future<Done> tableMore() override { return store_.tableMore(); }
  Future<Done> tableSeen() override { return store_.tableSeen(); }

 private:
  AppStore& store_;
};

// The question as a sheet over the app: not dismissible, it closes through
// its own answers.
void askWithSheet(QWidget* host, std::function<void()> closed) {
  Route* route = RootNavigator::of(host)->push(
      Route::Kind::Sheet,
      [](QWidget* parent) {
        auto* content = new TafelVraagSheet(parent);
        auto* frame = new SheetFrame({.title = TafelVraagSheet::title(), .children = {content}}, parent);
        // The route is looked up when the sheet closes, since push() hasn't returned it yet while
        // this builder runs.
        content->setClose([frame] {
          if (Route* own = Route::of(frame)) own->pop();
        });
        return frame;
      },
      false);
  // Runs for a result and for an error alike, so the host's asking_ flag is released either way.
  route->result().listen([closed = std::move(closed)](const std::any*, std::exception_ptr) { closed(); });
}

// One asker shared by all hosts; setAsker() replaces it for every one of them.
TafelHost::Asker& asker() {
  static TafelHost::Asker installed = askWithSheet;
  return installed;
}

}  // namespace

std::unique_ptr<TafelStore> TafelStore::of(AppStore& store) { return std::make_unique<StoreTafel>(store); }

// ---- The host ----------------------------------------------------------------

void TafelHost::setAsker(Asker next) { asker() = std::move(next); }

TafelHost::TafelHost(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  setObjectName(QStringLiteral("tafelHost"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child_) layout->addWidget(child_);
  // Without a store in scope the host only lays out its child, and check() returns at once until
  // useStore() supplies one.
  if (AppStore* store = StoreScope::find(this)) {
    // Every change of the lock state looks again.
    StoreScope::follow(this, {&AppStore::focusChanged}, [this] { check(); });
    store_ = TafelStore::of(*store);
    clock_ = &store->clock();
    timers_ = &store->timers();
    check();
  }
}

TafelHost::~TafelHost() {
  *alive_ = false;
  // The timer's callback holds a bare `this`, so it has to be cancelled before the host goes.
  disarm();
}

void TafelHost::useStore(std::unique_ptr<TafelStore> store, Clock& clock, TimerSource& timers) {
  // Cancels with the old timer source, before timers_ is replaced, because the pending id belongs
  // to that source.
  disarm();
  store_ = std::move(store);
  clock_ = &clock;
  timers_ = &timers;
  if (shown_) arm();
  check();
}

void TafelHost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  shown_ = true;
  arm();
}

void TafelHost::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  shown_ = false;
  disarm();
}

// On whole multiples of the period, where the app's other repeating timers
// fall too, so the check never wakes the process on its own.
void TafelHost::arm() {
  // A non-zero timer_ means one is already pending, so repeated calls don't stack up timers.
  if (timer_ || !timers_ || !clock_ || !TreeMotion::tickersAllowed()) return;
  timer_ = timers_->start(untilAligned(clock_->nowMillis(), kCheckEvery), [this] {
    // Cleared first, or the arm() below would take the fired timer for a pending one and the
    // checks would stop.
    timer_ = 0;
    check();
    arm();
  });
}

void TafelHost::disarm() {
  if (timer_ && timers_) timers_->cancel(timer_);
  timer_ = 0;
}

// After the current frame, and only while the host lives.
void TafelHost::later(std::function<void()> step) {
  if (!timers_) return;
  // The weak pointer outlasts the host, so a step that comes due after its end finds the flag gone
  // or false and does nothing.
  timers_->start(std::chrono::milliseconds(0), [alive = std::weak_ptr<bool>(alive_), step = std::move(step)] {
    if (auto a = alive.lock(); a && *a) step();
  });
}

void TafelHost::check() {
  if (!store_) return;
  const std::optional<ZuveziState> lock = store_->lockState();
  if (!lock || !lock->nfc) return;
  // showingDone_ stays set until tableSeen() has answered, so checks in between don't show the
  // same result again.
  if (lock->tableResult && !showingDone_) {
    showingDone_ = true;
    // The result is copied, since `lock` is gone by the time the step runs.
    later([this, result = *lock->tableResult] { showDone(result); });
  }
  const Moment now = store_->now();
  // Each ask time leads to one question. Once 12:30 has been asked, later checks skip it, but a
  // tableAskAt moved to 12:45 asks again when that time comes. asking_ also holds back a new
  // question while one is still open.
  if (lock->active && lock->table && lock->tableAskAt && !asking_ && lock->tableAskAt != lastAsked_ &&
      now >= *lock->tableAskAt) {
    lastAsked_ = lock->tableAskAt;
    asking_ = true;
    later([this] {
      if (!asker()) {
        asking_ = false;
        return;
      }
      asker()(this, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (auto a = alive.lock(); a && *a) asking_ = false;
      });
    });
  }
}

void TafelHost::showDone(const TableResult& result) {
  const auto acknowledge = [this] {
    store_->tableSeen().listen([this, alive = std::weak_ptr<bool>(alive_)](const Done*, std::exception_ptr) {
      // Cleared on failure too, so a later check can take up a result that is still in the store.
      if (auto a = alive.lock(); a && *a) showingDone_ = false;
    });
  };
  const Moment now = store_->now();
  TikMoment* moment = TikMoment::instance();
  // Without a TikMoment there is nothing to compare or show, and the result is just acknowledged.
  const std::optional<Moment> shown = moment ? moment->lastMealEnd() : std::nullopt;
  if (shown && now - *shown < kRecentEnd) {
    // The touch screen showed this end already.
    acknowledge();
    return;
  }
  if (moment) {
    ZuveziTap tap;
    // Microseconds to milliseconds.
    tap.at = microsOf(now) / 1000;
    tap.outcome = QStringLiteral("gestopt");
    tap.minutes = result.minutes;
    tap.seconds = 0;
    tap.locked = false;
    tap.code = result.code;
    tap.routine = false;
    tap.table = true;
    tap.turn = 0;
    tap.limit = 0;
    moment->show(this, tap, false);
  }
  // Acknowledged right after show(), without waiting for the display to close.
  acknowledge();
}

}  // namespace vamsu::app::tree
