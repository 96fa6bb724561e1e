/*
 * Turns a touch, or an action in the app that stands for one, into what the user sees: mostly the
 * single touch page, else an error text, a dialog or the set-up steps. Reported touches come in
 * through `handle` or `launch`, where `TikMoment::take` holds back repeats. Page paths end in
 * `showOn`, which stores the tap before it decides whether a page must be pushed. A choice made
 * ahead of the camera scan waits in `chosen_` until a "kiezen" touch arrives and `carryOut`
 * performs it.
 */
#include "app/ui/screens/touch/TikControl.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/core/Bound.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/TikStop.h"
#include "app/ui/lifecycle/AppLifecycle.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "app/ui/screens/touch/TikScreen.h"
#include "app/ui/screens/touch/TouchDialogs.h"
#include "app/ui/screens/touch/TouchParent.h"
#include "app/ui/screens/touch/TouchTexts.h"

namespace vamsu::app::touch {

namespace {
// Only touched on the UI thread.
TouchParent* parentView = nullptr;
// Empty until its setter has run, so callers test it before calling.
std::function<void(QWidget*)>& tikInAppOpener() {
  static std::function<void(QWidget*)> opener;
  return opener;
}
std::function<Future<Done>(QWidget*)>& stepsOpener() {
  static std::function<Future<Done>(QWidget*)> opener;
  return opener;
}
// How long a choice still counts once the camera has answered; while the scan runs there is no
// limit.
constexpr auto kChosenFor = std::chrono::seconds(2);

std::int64_t nowMs(const QWidget* context) { return StoreScope::clock(context).nowMillis(); }
// The clock counts milliseconds and the moment is built from microseconds, so 5 ms goes in as
// 5000.
Moment nowOf(const QWidget* context) { return momentOfMicros(nowMs(context) * 1000); }
QString language() { return pick(QStringLiteral("nl"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")); }
}  // namespace

TouchParent* TouchParent::instance() { return parentView; }
void TouchParent::setInstance(TouchParent* parent) { parentView = parent; }

ZuveziTap madeUpTap(std::int64_t nowMillis, const QString& outcome, int minutes, const std::optional<QString>& course,
                    bool locked) {
  ZuveziTap tap;
  tap.at = nowMillis;
  tap.outcome = outcome;
  tap.minutes = minutes;
  tap.course = course;
  tap.locked = locked;
  tap.routine = outcome == QStringLiteral("routineUit");
  return tap;
}

TikControl& TikControl::the() {
  // Never deleted, so no teardown order at exit can leave the two interfaces pointing at a dead
  // object.
  static TikControl* one = new TikControl;  // lives as long as the process
  return *one;
}

void TikControl::install() {
  // A stand-in a test has put in place stays; the app has none.
  if (!TikMoment::instance()) TikMoment::setInstance(&the());
  if (!FocusTouch::instance()) FocusTouch::setInstance(&the());
}

void TikControl::setTikInAppOpener(std::function<void(QWidget*)> opener) { tikInAppOpener() = std::move(opener); }
void TikControl::setStepsOpener(std::function<Future<Done>(QWidget*)> opener) { stepsOpener() = std::move(opener); }

// Lets go of the page without closing it; the installed openers stay.
void TikControl::reset() {
  tap_.reset();
  route_ = nullptr;
  stepsOpen_ = false;
  chosen_.reset();
  chosenAt_.reset();
  shownSession_.reset();
  tableShownAt_.reset();
}

void TikControl::stop(QWidget* context) { tikStop(context); }

void TikControl::show(QWidget* context, const ZuveziTap& tap, bool instant) {
  showOn(RootNavigator::of(context), tap, instant);
}

// The tap is stored before the signal, so a slot that reads `tap()` gets the new one.
void TikControl::setTap(const ZuveziTap& tap) {
  tap_ = tap;
  emit tapChanged();
}

// A page that is closing counts as not open, so a touch arriving then gets a page of its own.
bool TikControl::isOpen() const {
  auto* screen = route_ ? route_->content() : nullptr;
  auto* page = qobject_cast<TikScreen*>(screen);
  return page && !page->closing();
}

void TikControl::showOn(RootNavigator* navigator, const ZuveziTap& tap, bool instant) {
  setTap(tap);
  if (isOpen() || !navigator) {
    // The kept session is meant for a newly pushed page. With none pushed it is dropped, else a
    // later, unrelated page would take it.
    shownSession_.reset();
    return;
  }
  route_ = navigator->push(
      Route::Kind::Page, [instant](QWidget* parent) -> QWidget* { return new TikScreen(parent, instant); }, false);
}

// With the window in sight, or without a lifecycle object, the callback runs before this returns
// and the cancel function does nothing.
std::function<void()> TikControl::whenVisible(std::function<void()> callback) {
  AppLifecycle* life = AppLifecycle::current();
  if (!life || life->visible()) {
    callback();
    return [] {};
  }
  // One wait: the first of shown or resumed with the window in sight.
  auto* waiter = new QObject(life);
  const auto fire = [waiter, life, callback] {
    // A resume can come with the window still out of sight; the wait then goes on.
    if (!life->visible()) return;
    waiter->deleteLater();
    // `deleteLater` leaves the waiter alive until the event loop turns, so the signals are cut
    // here to keep a second one from running the callback again.
    QObject::disconnect(life, nullptr, waiter, nullptr);
    callback();
  };
  QObject::connect(life, &AppLifecycle::shown, waiter, fire);
  QObject::connect(life, &AppLifecycle::resumed, waiter, fire);
  // The waiter may be gone by the time the caller cancels, after firing or along with the
  // lifecycle object; the guard makes that call harmless.
  QPointer<QObject> guard(waiter);
  return [guard] {
    if (guard) delete guard.data();
  };
}

void TikControl::tikInApp(QWidget* context) {
  if (tikInAppOpener()) tikInAppOpener()(context);
}

void TikControl::tapInWithoutTag(QWidget* context) {
  FocusControl* store = StoreScope::find<FocusControl>(context);
  if (!store) return;
  const LockBridge& lock = StoreScope::read<LockBridge>(context);
  store->startFocus(std::nullopt, std::nullopt, true).then(context, [this, context, &lock](const Done&) {
    // Read after the start has finished, so the moment shows the resulting state; without an
    // active lock nothing is shown.
    const std::optional<ZuveziState> state = lock.zuvezi();
    if (!state || !state->active) return Done{};
    show(context, madeUpTap(nowMs(context), QStringLiteral("aan"), 0, state->course, state->locked), false);
    return Done{};
  });
}

void TikControl::tapOut(QWidget* context) {
  LockBridge* lock = StoreScope::find<LockBridge>(context);
  if (!lock) return;
  // Refreshed first because `breakAfterTap` decides between the choice moment and the in-app
  // touch; with no state known it is the latter.
  lock->refreshZuvezi().then(context, [this, context, lock](const Done&) {
    const std::optional<ZuveziState>& state = lock->lockState();
    if (!state || !state->breakAfterTap) {
      tikInApp(context);
    } else {
      show(context, madeUpTap(nowMs(context), QStringLiteral("kiezenEerst")), false);
    }
    return Done{};
  });
}

void TikControl::steps(QWidget* context) {
  if (stepsOpen_ || !stepsOpener()) return;
  Future<Done> closed = stepsOpener()(context);
  // Steps that are already closed leave the flag down, so the next request can open them.
  if (closed.isDone()) return;
  stepsOpen_ = true;
  closed.listen(this, [this](const Done*, std::exception_ptr) { stepsOpen_ = false; });
}

void TikControl::askStop(QWidget* context, std::function<void(bool)> answer) {
  // A failed question counts as "do not stop".
  showStopQuestion(context).listen(context, [answer](const bool* stop, std::exception_ptr) { answer(stop && *stop); });
}

// Without `chosenAt_` the camera is still busy and the choice holds. After its answer the limit is
// strict: 1999 ms later it still counts, at 2000 ms it no longer does.
bool TikControl::hasChosen(Moment now) const {
  if (!chosen_) return false;
  return !chosenAt_ || now - *chosenAt_ < kChosenFor;
}

// The outer optional says whether there is a choice, the inner one holds the break's minutes: 10
// is a break of ten minutes, an empty inner value means touching out. The choice is cleared even
// when it has expired.
std::optional<std::optional<int>> TikControl::takeChosen(Moment now) {
  std::optional<std::optional<int>> out;
  if (hasChosen(now)) out = chosen_;
  chosen_.reset();
  return out;
}

void TikControl::scanFor(QWidget* context, const QString& label, std::optional<int> minutes) {
  LockBridge* lock = StoreScope::find<LockBridge>(context);
  if (!lock) return;
  chosen_ = minutes;
  // A time left from an earlier scan would make this new choice expire before the camera has
  // answered.
  chosenAt_.reset();
  Clock* clock = &StoreScope::clock(context);
  // The lock bridge outlives every screen; the camera's answer is the
  // store's whatever became of the card.
  Zuvezi::tapInApp(label).listen(lock, [this, lock, clock](const Zuvezi::State* state, std::exception_ptr) {
    if (state && *state) {
      lock->setZuvezi(*state);
    } else {
      // No usable state from the camera, so a later touch must not carry out this choice.
      chosen_.reset();
    }
    chosenAt_ = momentOfMicros(clock->nowMillis() * 1000);
    lock->refreshZuvezi();
  });
}

void TikControl::handle(QWidget* context, const ZuveziTap& tap, const std::function<void()>& toFocus) {
  const QString& outcome = tap.outcome;
  StudyTables& tables = StoreScope::read<StudyTables>(context);
  LockBridge& lock = StoreScope::read<LockBridge>(context);
  if (outcome == QStringLiteral("elders")) {
    tables.setError(eldersText(tap.device));
    return;
  }
  if (outcome == QStringLiteral("omzeild")) {
    // Refreshed ahead of the repeat check, so a repeated report still renews the lock state.
    lock.refreshZuvezi();
    if (!TikMoment::take(tap, nowMs(context))) return;
    const bool mails = parentView && parentView->mailsStrikes();
    if (mails) parentView->reportStrike(QStringLiteral("schermtijd"), tap.at, lock.device(), language());
    showBypass(context, tap, mails);
    return;
  }
  if (outcome == QStringLiteral("stilGestopt")) {
    // Closes the touch page only when it is the current route.
    if (route_ && route_->current()) {
      if (auto* page = qobject_cast<TikScreen*>(route_->content())) page->closeNow();
    }
    lock.refreshZuvezi();
    return;
  }
  // Comes before the repeat check, so a touch that was already shown is still reported to the lock
  // core as seen.
  uncoverAfterFrame(context, tap);
  if (!TikMoment::take(tap, nowMs(context))) return;
  if (toFocus) toFocus();
  lock.refreshZuvezi();
  if (outcome == QStringLiteral("geweigerd")) {
    tables.setError(refusedText());
  } else if (outcome == QStringLiteral("koppelen")) {
    tikInApp(context);
  } else if (outcome == QStringLiteral("proeftik") || outcome == QStringLiteral("uit")) {
    // A test touch belongs to the set-up; "uit" says nothing to show.
  } else if (outcome == QStringLiteral("instellen")) {
    steps(context);
  } else if (outcome == QStringLiteral("kiezen") && hasChosen(nowOf(context))) {
    const auto chosen = takeChosen(nowOf(context));
    carryOut(context, tap, *chosen);
  } else {
    ZuveziTap shown = tap;
    // A table touch is shown with the code from the lock state: `tableCode` first, else the code
    // of the last result, else none.
    if (tap.table) {
      const std::optional<ZuveziState>& state = lock.lockState();
      std::optional<QString> code;
      if (state) code = state->tableCode ? state->tableCode : (state->tableResult ? state->tableResult->code : std::nullopt);
      shown = ZuveziTap::withCode(tap, code);
    }
    show(context, shown, true);
  }
}

void TikControl::launch(QWidget* context, const ZuveziTap& tap) {
  if (!TikMoment::take(tap, nowMs(context))) return;
  uncoverAfterFrame(context, tap);
  if (tap.outcome == QStringLiteral("instellen")) return steps(context);
  FocusDark::open();
  // For "uit" the focus page has been opened, but no moment comes over it.
  if (tap.outcome == QStringLiteral("uit")) return;
  show(context, tap, true);
}

void TikControl::carryOut(QWidget* context, const ZuveziTap& tap, std::optional<int> minutes) {
  FocusControl* store = StoreScope::find<FocusControl>(context);
  if (!store) return;
  // Read before the lock call, which may end or change the session; the own session goes before
  // the mirrored one.
  shownSession_ = store->ownSession();
  if (!shownSession_) shownSession_ = store->mirroredSession();
  RootNavigator* navigator = RootNavigator::of(context);
  if (!minutes) {
    FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(context);
    // The answer is tied to the navigator and not to `context`, which may be gone by then. A
    // failed call or the outcome "uit" shows the original tap; other outcomes show a tap made from
    // the result.
    calls.tapOutChosen().listen(navigator, [this, navigator, tap](const StopResult* r, std::exception_ptr) {
      if (r && r->outcome != QStringLiteral("uit")) {
        ZuveziTap shown = madeUpTap(nowMs(navigator), r->outcome, r->minutes, r->course);
        shown.seconds = r->seconds;
        showOn(navigator, shown, true);
      } else {
        showOn(navigator, tap, true);
      }
    });
    return;
  }
  const int m = *minutes;
  FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(context);
  calls.breakFocus(m).listen(navigator, [this, navigator, tap, m](const QString* outcome, std::exception_ptr) {
    // Only "pauze" confirms the break: with `m` at 10 the page gets a ten-minute "pauze" tap.
    // Otherwise it shows the original touch.
    if (outcome && *outcome == QStringLiteral("pauze")) {
      showOn(navigator, madeUpTap(nowMs(navigator), QStringLiteral("pauze"), m), true);
    } else {
      showOn(navigator, tap, true);
    }
  });
}

void TikControl::emergency(QWidget* context, std::function<void(std::optional<ZuveziTap>)> done) {
  // A failure reaches `done` as no tap, so the caller gets an answer either way.
  runEmergency(context, parentView, language()).listen([done](const std::optional<ZuveziTap>* tap, std::exception_ptr) {
    done(tap ? *tap : std::nullopt);
  });
}

void uncoverAfterFrame(QWidget* context, const ZuveziTap& tap) {
  // Only the touch's time is passed on, so the report does not depend on the widget that asked for
  // it.
  const std::int64_t at = tap.at;
  QPointer<QWidget> where(context);
  TikControl::whenVisible([where, at] {
    // Two turns of the event loop: the moment has been drawn by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [at] { QMetaObject::invokeMethod(QCoreApplication::instance(), [at] { Zuvezi::uncover(at); }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
  });
}

}  // namespace vamsu::app::touch
