/*
 * Gathers what a running card has to show and carries out its two presses, locking and the
 * emergency stop. partsOf() turns the store, the lock bridge and the settings into one value with
 * the callbacks a card needs. The presses call out, wait for an outcome and answer with a pulse
 * and flash or with the touch moment. They share one busy flag, and pulse and flash reach the face
 * through the rebuild callback and the next partsOf().
 */
#include "app/ui/screens/focusscreen/FocusRunningActions.h"

#include "app/core/Bound.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/sheets/FocusSheets.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/focusparts/TikStop.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app {

FocusRunningActions::FocusRunningActions(QWidget* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

FocusRunningActions::~FocusRunningActions() {
  if (flashTimer_ && timers_) timers_->cancel(flashTimer_);
}

double FocusRunningActions::pulse() const { return pulse_ ? pulse_->value() : 0; }

FocusTimerParts FocusRunningActions::partsOf(QWidget* context, FocusControl& store) {
  FocusTimerParts parts;
  std::optional<FocusSession> session = store.ownSession();
  if (!session) session = store.mirroredSession();
  const LockBridge& bridge = StoreScope::read<LockBridge>(context);
  const std::optional<ZuveziState> state = bridge.zuvezi();
  if (state && state->nfc) parts.routineLock = state->routineLock;
  // A session that is not mine is dropped before routineMode is worked out, so it cannot hide a
  // routine lock: with a mirrored session whose mine is false and a routine lock on, the card
  // shows the lock.
  if (session && !session->mine) session.reset();
  parts.routineMode = !session && parts.routineLock.has_value();
  parts.store = &store;
  parts.lock = &bridge;
  parts.choice = &StoreScope::read<FocusChoice>(context);
  parts.trees = StoreScope::read<StoreSettings>(context).trees();
  parts.session = std::move(session);
  parts.now = store.focusNow();
  parts.pulse = pulse();
  parts.flash = flash_;
  parts.onStop = bound(context, [context] { tikStop(context); });
  parts.onLock = [this] { lock(); };
  parts.onEmergency = [this] { emergency(); };
  parts.onTime = bound(context, [context] { openFocusSessionTime(context); });
  return parts;
}

void FocusRunningActions::lock() {
  if (busy_ || !owner_) return;
  FocusControl* store = StoreScope::find<FocusControl>(owner_);
  if (!store) return;
  busy_ = true;
  // The actions live as long as the face that owns them, and the store
  // outlives every face under its scope.
  FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(owner_);
  calls.lockFocus().listen(owner_, [this, store](const QString* outcome, std::exception_ptr) {
    // Cleared before the outcome is looked at, so a call that ends without one also allows the
    // next press.
    busy_ = false;
    if (!outcome) return;
    if (*outcome == QStringLiteral("slotErop")) {
      if (!pulse_) pulse_ = std::make_unique<KitAnimation>(owner_, kPulseMs, 0, [this] { rebuild_(); });
      pulse_->jumpTo(0);
      pulse_->animateTo(1);
      timers_ = &KitX::timers(owner_);
      // A second lock restarts the flash: with locks at 0 and 800 ms it ends at 2000 ms, where the
      // first timer would have ended it at 1200.
      if (flashTimer_) timers_->cancel(flashTimer_);
      flash_ = true;
      flashTimer_ = timers_->start(std::chrono::milliseconds(kFlashMs), bound(owner_, [this] {
                                     // Zero marks that no timer is waiting, so neither the
                                     // destructor nor the next lock cancels one that has already
                                     // run.
                                     flashTimer_ = 0;
                                     flash_ = false;
                                     rebuild_();
                                   }));
      rebuild_();
    } else if (*outcome == QStringLiteral("teLaat")) {
      ZuveziTap tap;
      tap.at = store->clock().now().toMSecsSinceEpoch();
      tap.outcome = *outcome;
      if (FocusTouch* touch = FocusTouch::instance()) touch->show(owner_, tap);
    } else if (*outcome == QStringLiteral("instellen")) {
      if (FocusTouch* touch = FocusTouch::instance()) touch->steps(owner_);
    }
  });
}

void FocusRunningActions::emergency() {
  FocusTouch* touch = FocusTouch::instance();
  if (busy_ || !owner_ || !touch) return;
  busy_ = true;
  // The moment shows on the navigator of now, even when this face has gone
  // by the time the stop ends.
  QWidget* navigator = RootNavigator::find(owner_);
  if (!navigator) navigator = owner_->window();
  auto ended = bound(owner_, [this] { busy_ = false; });
  auto show = bound(navigator, [navigator](const ZuveziTap& tap) {
    if (tap.outcome != QStringLiteral("gestopt") && tap.outcome != QStringLiteral("routineUit")) return;
    if (FocusTouch* t = FocusTouch::instance()) t->show(navigator, tap);
  });
  touch->emergency(owner_, [ended, show](std::optional<ZuveziTap> tap) mutable {
    // Runs even when no tap came back, so the flag falls before anything is shown. After that,
    // show stays silent for outcomes other than gestopt and routineUit.
    ended();
    if (tap) show(*tap);
  });
}

}  // namespace vamsu::app
