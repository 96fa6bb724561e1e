/*
 * Carries out a stop or a lock asked for on screen and shows the outcome through the touch moment.
 * Both actions find the store from the widget, start the work there and handle the result in a
 * listener, which builds a tap from the outcome and hands it to the installed FocusTouch. Without
 * a store nothing is started.
 */
#include "app/ui/focus/TikStop.h"

#include <QPointer>
#include <QWidget>

#include "app/data/lock/ZuveziResults.h"
#include "app/data/lock/ZuveziTap.h"
#include "app/data/store/AppStore.h"
#include "app/ui/focus/FocusTouch.h"
#include "app/ui/root/StoreScope.h"

namespace vamsu::app {

namespace {

// Fills only the time, from the store's own clock, and the outcome; callers add the other fields
// their outcome needs.
ZuveziTap madeUp(const AppStore& store, const QString& outcome) {
  ZuveziTap tap;
  tap.at = store.clock().now().toMSecsSinceEpoch();
  tap.outcome = outcome;
  return tap;
}

}  // namespace

// Tells whether a stop result gets the touch-moment page. "slot" with 0 minutes does not, and
// "wacht" without nfc is left to the question in tikStop.
bool tikStopShows(const StopResult& r, bool nfc, bool wasLocked) {
  if (r.outcome == QStringLiteral("slot")) return r.minutes >= 1;
  if (r.outcome == QStringLiteral("wacht")) return nfc;
  if (r.outcome == QStringLiteral("gestopt")) return nfc && wasLocked;
  return false;
}

void tikStop(QWidget* context) {
  AppStore* store = StoreScope::find(context);
  if (!store) return;
  const std::optional<ZuveziState> state = store->zuvezi();
  // This case only shows the choice and returns, so the focus is not stopped here.
  if (state && state->canBreak && state->soft) {
    if (FocusTouch* touch = FocusTouch::instance()) touch->show(context, madeUp(*store, QStringLiteral("kiezen")));
    return;
  }
  std::optional<FocusSession> session = store->ownSession();
  if (!session) session = store->mirroredSession();
  // Read before stopFocus, because by the time the result arrives the session may no longer tell
  // whether it was locked.
  const bool wasLocked = session && session->slot;
  const bool nfc = state && state->nfc;
  // The listener may run after the widget or the store is gone, so it holds both weakly and checks
  // them first.
  QPointer<QWidget> alive(context);
  QPointer<AppStore> owner(store);
  store->stopFocus().listen([alive, owner, nfc, wasLocked](const StopResult* result, std::exception_ptr) {
    if (!result || !alive || !owner) return;
    FocusTouch* touch = FocusTouch::instance();
    if (!touch) return;
    if (tikStopShows(*result, nfc, wasLocked)) {
      ZuveziTap tap = madeUp(*owner, result->outcome);
      tap.minutes = result->minutes;
      tap.seconds = result->seconds;
      tap.course = result->course;
      touch->show(alive, tap);
      return;
    }
    // A "wacht" that gets here came without nfc, since the one with nfc was shown above.
    if (result->outcome != QStringLiteral("wacht")) return;
    touch->askStop(alive, [owner](bool stop) {
      // The answer comes later still, so the store is checked once more.
      if (!owner) return;
      if (stop) {
        owner->stopFocus();
      } else {
        owner->keepFocusing();
      }
    });
  });
}

void tikLock(QWidget* context) {
  AppStore* store = StoreScope::find(context);
  if (!store) return;
  QPointer<QWidget> alive(context);
  QPointer<AppStore> owner(store);
  store->lockFocus().listen([alive, owner](const QString* outcome, std::exception_ptr) {
    FocusTouch* touch = FocusTouch::instance();
    if (!outcome || !alive || !owner || !touch) return;
    if (*outcome == QStringLiteral("slotErop") || *outcome == QStringLiteral("teLaat")) {
      ZuveziTap tap = madeUp(*owner, *outcome);
      // Both outcomes show a page, but only "slotErop" marks the tap as locked.
      tap.locked = *outcome == QStringLiteral("slotErop");
      touch->show(alive, tap);
    } else if (*outcome == QStringLiteral("instellen")) {
      touch->steps(alive);
    }
  });
}

}  // namespace vamsu::app
