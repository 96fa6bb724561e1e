/*
 * Shows the meal question as a tree above two answer buttons and closes itself when the question
 * is over. The store's lock state and session feed `fill()`, which runs on each focus change,
 * redraws the tree and ends by testing whether the question still stands. A press goes through
 * `setBusy()` to a store call that finishes later, and the sheet closes when that call does. Both
 * ways of closing meet in `closeSelf()`, where `closed_` lets the callback through once.
 */
#include "app/ui/screens/tafel/TafelVraagSheet.h"

#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/focusparts/Tafel.h"
#include "app/ui/screens/tafel/TafelHost.h"

namespace vamsu::app::tree {

namespace {
constexpr double kTree = 150;

// The question stands while a meal runs and its question time has come.
bool stands(const TafelStore& store) {
  // No lock state, an inactive lock, no meal or no ask time all mean there is no question. The ask
  // time itself counts: a question set for 12:30 stands from 12:30 exactly.
  const std::optional<ZuveziState> lock = store.lockState();
  return lock && lock->active && lock->table && lock->tableAskAt && store.now() >= *lock->tableAskAt;
}
}  // namespace

QString TafelVraagSheet::title() {
  return tr4("Nog aan tafel?", "Still at the table?", "Toujours à table ?", "Noch am Tisch?");
}

TafelVraagSheet::TafelVraagSheet(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("tafelVraag"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CourseTree::Config config;
  config.code = QStringLiteral("tafel");
  config.size = kTree;
  config.ground = true;
  tree_ = new CourseTree(config, this);
  tree_->setObjectName(QStringLiteral("tafelboom"));
  column->addWidget(tree_, 0, Qt::AlignHCenter);
  column->addSpacing(4);
  more_ = new PrimaryButton(tr4("Nog even", "A bit longer", "Encore un peu", "Noch etwas"), [this] { more(); },
                            PrimaryButton::Options{.fullWidth = true}, this);
  more_->setObjectName(QStringLiteral("tafel-nog"));
  column->addWidget(more_);
  column->addSpacing(10);
  done_ = new PrimaryButton(tr4("Klaar", "Done", "Terminé", "Fertig"), [this] { done(); },
                            PrimaryButton::Options{.fullWidth = true, .outlined = true}, this);
  done_->setObjectName(QStringLiteral("tafel-klaar"));
  column->addWidget(done_);

  // Without a FocusControl in scope `store_` stays null, and filling and both answers do nothing
  // until `useStore` gives one.
  if (FocusControl* store = StoreScope::find<FocusControl>(this)) {
    StoreScope::follow(this, {&FocusControl::focusChanged}, [this] { fill(); });
    store_ = TafelStore::of(*store, StoreScope::read<LockBridge>(this), StoreScope::read<FocusLockCalls>(this));
    fill();
  }
}

TafelVraagSheet::~TafelVraagSheet() = default;

void TafelVraagSheet::useStore(std::unique_ptr<TafelStore> store) {
  store_ = std::move(store);
  fill();
}

void TafelVraagSheet::fill() {
  if (!store_) return;
  const std::optional<FocusSession> session = store_->session();
  // Without a session the tree is drawn as at the start of a meal, with zero time elapsed.
  const Duration elapsed = session ? Tafel::elapsed(*session, store_->now()) : Duration(0);
  CourseTree::Config config = tree_->config();
  const std::optional<ZuveziState> lock = store_->lockState();
  config.code = Tafel::codeOf(std::nullopt, lock);
  config.state = Tafel::state(elapsed);
  config.firstMinute = Tafel::firstMinute(elapsed);
  config.animate = true;
  config.wind = true;
  if (const FocusChoice* choice = StoreScope::find<FocusChoice>(this)) {
    config.color = courseColor(Tafel::colorOf(*choice, session));
  }
  tree_->setConfig(config);
  closeIfAnswered();
}

void TafelVraagSheet::closeIfAnswered() {
  // Once an answer is under way its own listener closes the sheet, so a store change caused by
  // that answer must not start a second close here.
  if (busy_ || closing_ || !store_) return;
  if (stands(*store_)) return;
  // Ended, or moved into the future (answered on another device).
  closing_ = true;
  // Put off to the next turn of the event loop because the constructor can get here through
  // `fill()`, before the owner has had a chance to call `setClose`.
  QTimer::singleShot(0, this, [this] { closeSelf(); });
}

void TafelVraagSheet::closeSelf() {
  // Two closes can meet: a press on "Nog even" while the zero timer is still waiting leads here
  // twice. The second one stops at this flag.
  if (closed_) return;
  closed_ = true;
  if (close_) close_();
}

// One way: nothing sets `busy_` back, so a sheet takes one answer in its life.
void TafelVraagSheet::setBusy() {
  busy_ = true;
  more_->pressable()->setOnTap({});
  done_->pressable()->setOnTap({});
  more_->setEnabled(false);
  done_->setEnabled(false);
}

void TafelVraagSheet::more() {
  if (busy_ || !store_) return;
  setBusy();
  // Result and error are both ignored: the sheet closes when the call ends, whether or not it
  // succeeded.
  store_->tableMore().listen(this, [this](const Done*, std::exception_ptr) { closeSelf(); });
}

void TafelVraagSheet::done() {
  if (busy_ || !store_) return;
  setBusy();
  QWidget* root = window();
  // Session and meal code are taken before the meal is ended, because the listener runs later,
  // when the store may have moved on.
  const std::optional<FocusSession> session = store_->session();
  const std::optional<ZuveziState> lock = store_->lockState();
  const std::optional<QString> code = lock ? lock->tableCode : std::nullopt;
  TafelStore* store = store_.get();
  // The moment shows over the window, also once this sheet has closed.
  auto show = bound(root, [root](const ZuveziTap& tap) {
    if (TikMoment* moment = TikMoment::instance()) moment->show(root, tap, false);
  });
  store_->tableDone().listen(this, [this, show, session, code, store](const StopResult* result,
                                                                     std::exception_ptr) mutable {
    closeSelf();
    // A failed call has no result and shows no moment; the sheet has closed all the same.
    if (!result || result->outcome != QStringLiteral("gestopt")) return;
    ZuveziTap tap;
    // From microseconds to milliseconds: 1,500,000 becomes 1500.
    tap.at = microsOf(store->now()) / 1000;
    tap.outcome = QStringLiteral("gestopt");
    tap.minutes = result->minutes;
    tap.seconds = 0;
    // The course of the result comes first, then the name kept in the session from before the
    // call, else none.
    tap.course = result->course ? result->course : session ? session->courseName : std::nullopt;
    tap.locked = false;
    tap.code = code;
    tap.routine = false;
    tap.table = true;
    tap.turn = 0;
    tap.limit = 0;
    show(tap);
  });
}

}  // namespace vamsu::app::tree
