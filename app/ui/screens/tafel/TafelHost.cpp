/*
 * Wraps a child widget and watches the lock state for two table moments: the question that falls
 * due at tableAskAt, and the result of a table that has ended. check() makes both decisions; it
 * runs on a store change, when a store is set, and on a repeating timer while the host is shown.
 * What it starts goes through later(), outside the check itself. The flags asking_ and
 * showingDone_ are raised before that step is queued and lowered when it has finished, so repeated
 * checks do not start the same thing twice.
 */
#include "app/ui/screens/tafel/TafelHost.h"

#include <QVBoxLayout>

#include <any>

#include "app/core/Bound.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/focusparts/Tafel.h"
#include "app/ui/screens/tafel/TafelVraagSheet.h"
#include "app/ui/tree/TreeMotion.h"
#include "platform/time/Aligned.h"
#include "platform/time/Clock.h"

namespace vamsu::app::tree {

// ---- The store's side -------------------------------------------------------

namespace {

// Joins the three store objects into the one interface the host reads. It keeps references only,
// so all three must outlive it.
class StoreTafel final : public TafelStore {
 public:
  StoreTafel(FocusControl& store, const LockBridge& lock, FocusLockCalls& calls)
      : store_(store), lock_(lock), calls_(calls) {}
  std::optional<ZuveziState> lockState() const override { return lock_.zuvezi(); }
  // The device's own session goes before a mirrored one.
  std::optional<FocusSession> session() const override {
    if (auto own = store_.ownSession()) return own;
    return store_.mirroredSession();
  }
  Moment now() const override { return momentOfMicros(store_.clock().nowMicros()); }
  Future<StopResult> tableDone() override { return calls_.tableDone(); }
  Future<Done> tableMore() override { return calls_.tableMore(); }
  Future<Done> tableSeen() override { return calls_.tableSeen(); }

 private:
  FocusControl& store_;
  const LockBridge& lock_;
  FocusLockCalls& calls_;
};

// The question as a sheet over the app: not dismissible, it closes through
// its own answers.
void askWithSheet(QWidget* host, std::function<void()> closed) {
  Route* route = RootNavigator::of(host)->push(
      Route::Kind::Sheet,
      [](QWidget* parent) {
        auto* content = new TafelVraagSheet(parent);
        auto* frame = new SheetFrame({.title = TafelVraagSheet::title(), .children = {content}}, parent);
        content->setClose([frame] {
          if (Route* own = Route::of(frame)) own->pop();
        });
        return frame;
      },
      false);
  // Runs `closed` for a result and for a failure alike; otherwise asking_ would stay up and block
  // later questions.
  route->result().listen([closed = std::move(closed)](const std::any*, std::exception_ptr) { closed(); });
}

TafelHost::Asker& asker() {
  static TafelHost::Asker installed = askWithSheet;
  return installed;
}

}  // namespace

std::unique_ptr<TafelStore> TafelStore::of(FocusControl& store, const LockBridge& lock, FocusLockCalls& calls) {
  return std::make_unique<StoreTafel>(store, lock, calls);
}

// ---- The host ----------------------------------------------------------------

void TafelHost::setAsker(Asker next) { asker() = std::move(next); }

TafelHost::TafelHost(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  setObjectName(QStringLiteral("tafelHost"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child_) layout->addWidget(child_);
  // Without a store in scope the host is a plain container: check() and arm() return at once until
  // useStore() supplies one.
  if (FocusControl* store = StoreScope::find<FocusControl>(this)) {
    // Every change of the lock state looks again.
    StoreScope::follow(this, {&FocusControl::focusChanged}, [this] { check(); });
    store_ = TafelStore::of(*store, StoreScope::read<LockBridge>(this), StoreScope::read<FocusLockCalls>(this));
    clock_ = &store->clock();
    timers_ = &store->timers();
    check();
  }
}

TafelHost::~TafelHost() {
  disarm();
}

void TafelHost::useStore(std::unique_ptr<TafelStore> store, Clock& clock, TimerSource& timers) {
  // Must come before the swap, because the running timer's id belongs to the old source and has to
  // be cancelled there.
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
  // One timer at a time. When tickers are not allowed nothing is armed, and the next try comes
  // with a show event or a new store.
  if (timer_ || !timers_ || !clock_ || !TreeMotion::tickersAllowed()) return;
  timer_ = timers_->start(untilAligned(clock_->nowMillis(), kCheckEvery), [this] {
    // Cleared first, since arm() does nothing while an id is held. Each round starts a new timer,
    // so the wait is worked out again from the clock and does not drift.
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
  timers_->start(std::chrono::milliseconds(0), bound(this, std::move(step)));
}

void TafelHost::check() {
  if (!store_) return;
  const std::optional<ZuveziState> lock = store_->lockState();
  if (!lock || !lock->nfc) return;
  if (lock->tableResult && !showingDone_) {
    showingDone_ = true;
    // The result is copied, because the state read above is gone by the time the step runs.
    later([this, result = *lock->tableResult] { showDone(result); });
  }
  const Moment now = store_->now();
  // lastAsked_ keeps a question from returning after it is closed. Asked for 12:30 and closed at
  // 12:31, asking_ is down but 12:30 equals lastAsked_, so nothing opens; once tableAskAt becomes
  // 12:40, the check at or after 12:40 asks again.
  if (lock->active && lock->table && lock->tableAskAt && !asking_ && lock->tableAskAt != lastAsked_ &&
      now >= *lock->tableAskAt) {
    lastAsked_ = lock->tableAskAt;
    asking_ = true;
    later([this] {
      if (!asker()) {
        asking_ = false;
        return;
      }
      // The callback is bound to the host, so a sheet that closes after the host is gone does not
      // touch its flag.
      asker()(this, bound(this, [this] { asking_ = false; }));
    });
  }
}

// Shows the end of the table unless the touch moment showed one less than kRecentEnd ago, and
// acknowledges it in either case.
void TafelHost::showDone(const TableResult& result) {
  const auto acknowledge = [this] {
    // The flag drops after a failure too, so a result that is still in the lock state is taken up
    // again by a later check.
    store_->tableSeen().listen(this, [this](const Done*, std::exception_ptr) { showingDone_ = false; });
  };
  const Moment now = store_->now();
  TikMoment* moment = TikMoment::instance();
  const std::optional<Moment> shown = moment ? moment->lastMealEnd() : std::nullopt;
  if (shown && now - *shown < kRecentEnd) {
    // The touch screen showed this end already.
    acknowledge();
    return;
  }
  if (moment) {
    ZuveziTap tap;
    // From microseconds to milliseconds: 1,500,000 becomes 1,500.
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
  // Also reached when there is no TikMoment to show it, so the result does not stay waiting for
  // one.
  acknowledge();
}

}  // namespace vamsu::app::tree
