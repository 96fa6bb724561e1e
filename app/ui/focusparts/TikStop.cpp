/*
 * Carries out a stop or a lock asked for from a widget and decides what the user sees of the
 * outcome. Both requests find the store through the widget's scope, start a call and listen for
 * its result with that widget as the context. The outcome's text then picks a touch moment, a
 * question, the set-up steps or nothing.
 */
#include "app/ui/focusparts/TikStop.h"

#include <QWidget>

#include "app/core/Bound.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app {

namespace {

// Sets just the time, in milliseconds since the epoch on the store's clock, and the outcome;
// callers fill in the rest.
ZuveziTap madeUp(const FocusControl& store, const QString& outcome) {
  ZuveziTap tap;
  tap.at = store.clock().now().toMSecsSinceEpoch();
  tap.outcome = outcome;
  return tap;
}

}  // namespace

// A "slot" with 0 minutes left shows nothing, and neither does an outcome not named here.
bool tikStopShows(const StopResult& r, bool nfc, bool wasLocked) {
  if (r.outcome == QStringLiteral("slot")) return r.minutes >= 1;
  if (r.outcome == QStringLiteral("wacht")) return nfc;
  if (r.outcome == QStringLiteral("gestopt")) return nfc && wasLocked;
  return false;
}

void tikStop(QWidget* context) {
  FocusControl* store = StoreScope::find<FocusControl>(context);
  if (!store) return;
  const std::optional<ZuveziState> state = StoreScope::read<LockBridge>(context).zuvezi();
  // Returns before any stop is asked for, so the session runs on while the user chooses.
  if (state && state->canBreak && state->soft) {
    if (FocusTouch* touch = FocusTouch::instance()) touch->show(context, madeUp(*store, QStringLiteral("kiezen")));
    return;
  }
  std::optional<FocusSession> session = store->ownSession();
  if (!session) session = store->mirroredSession();
  // Read before the stop, because the session may have changed by the time the result arrives.
  const bool wasLocked = session && session->slot;
  const bool nfc = state && state->nfc;
  // The store outlives every screen under its scope.
  store->stopFocus().listen(context, [context, store, nfc, wasLocked](const StopResult* result, std::exception_ptr) {
    if (!result) return;
    FocusTouch* touch = FocusTouch::instance();
    if (!touch) return;
    if (tikStopShows(*result, nfc, wasLocked)) {
      ZuveziTap tap = madeUp(*store, result->outcome);
      tap.minutes = result->minutes;
      tap.seconds = result->seconds;
      tap.course = result->course;
      touch->show(context, tap);
      return;
    }
    // "wacht" gets here only without `nfc`; with it, the moment above was shown. Other outcomes
    // end silently.
    if (result->outcome != QStringLiteral("wacht")) return;
    // Looked up while the widget is at hand, so the answer needs only the store and these calls.
    FocusLockCalls* calls = &StoreScope::read<FocusLockCalls>(context);
    touch->askStop(context, bound(store, [store, calls](bool stop) {
                     if (stop) {
                       // Nobody listens to this second stop, so its outcome shows no moment and
                       // can't ask again.
                       store->stopFocus();
                     } else {
                       calls->keepFocusing();
                     }
                   }));
  });
}

void tikLock(QWidget* context) {
  FocusControl* store = StoreScope::find<FocusControl>(context);
  if (!store) return;
  StoreScope::read<FocusLockCalls>(context).lockFocus().listen(context, [context, store](const QString* outcome,
                                                                                         std::exception_ptr) {
    FocusTouch* touch = FocusTouch::instance();
    if (!outcome || !touch) return;
    if (*outcome == QStringLiteral("slotErop") || *outcome == QStringLiteral("teLaat")) {
      ZuveziTap tap = madeUp(*store, *outcome);
      // Both outcomes open the same page; this flag tells a lock that took hold from one that did
      // not.
      tap.locked = *outcome == QStringLiteral("slotErop");
      touch->show(context, tap);
    } else if (*outcome == QStringLiteral("instellen")) {
      touch->steps(context);
    }
  });
}

}  // namespace vamsu::app
