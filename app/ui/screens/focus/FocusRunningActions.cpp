/*
 * Supplies the running focus view with its data and with the actions behind its buttons. partsOf()
 * gathers session, routine lock, time and animation values into one FocusTimerParts, and lock()
 * and emergency() carry out two of the actions and call for a rebuild or show the outcome. Both
 * share busy_, so neither starts while the other waits. Replies may come after this object is
 * gone, which is why they check the shared alive_ flag before touching a member.
 */
#include "app/ui/screens/focus/FocusRunningActions.h"

#include "app/data/lock/ZuveziTap.h"
#include "app/data/store/AppStore.h"
#include "app/ui/focus/FocusSheets.h"
#include "app/ui/focus/FocusTouch.h"
#include "app/ui/focus/TikStop.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/root/RootNavigator.h"
#include "app/ui/root/StoreScope.h"

namespace vamsu::app {

FocusRunningActions::FocusRunningActions(QWidget* owner, std::function<void()> rebuild)
    : owner_(owner), rebuild_(std::move(rebuild)) {}

FocusRunningActions::~FocusRunningActions() {
  *alive_ = false;
  // A flash still running is cancelled, so its timer does not fire for an object that is gone.
  if (flashTimer_ && timers_) timers_->cancel(flashTimer_);
}

double FocusRunningActions::pulse() const { return pulse_ ? pulse_->value() : 0; }

FocusTimerParts FocusRunningActions::partsOf(QWidget* context, AppStore& store) {
  FocusTimerParts parts;
  // The store's own session goes first and the mirrored one fills in. A session not marked as mine
  // is dropped, and then a routine lock, read only when the state has nfc, can put the view in
  // routine mode.
  std::optional<FocusSession> session = store.ownSession();
  if (!session) session = store.mirroredSession();
  const std::optional<ZuveziState> state = store.zuvezi();
  if (state && state->nfc) parts.routineLock = state->routineLock;
  if (session && !session->mine) session.reset();
  parts.routineMode = !session && parts.routineLock.has_value();
  parts.store = &store;
  parts.session = std::move(session);
  parts.now = store.focusNow();
  parts.pulse = pulse();
  parts.flash = flash_;
  QPointer<QWidget> ctx(context);
  parts.onStop = [ctx] {
    if (ctx) tikStop(ctx);
  };
  parts.onLock = [this] { lock(); };
  parts.onEmergency = [this] { emergency(); };
  parts.onTime = [ctx] {
    if (ctx) openFocusSessionTime(ctx);
  };
  return parts;
}

void FocusRunningActions::lock() {
  if (busy_ || !owner_) return;
  AppStore* store = StoreScope::find(owner_);
  if (!store) return;
  busy_ = true;
  auto alive = alive_;
  QPointer<AppStore> owner(store);
  store->lockFocus().listen([this, alive, owner](const QString* outcome, std::exception_ptr) {
    if (!*alive) return;
    // Cleared before the outcome is looked at, so a failed call does not leave the actions
    // blocked.
    busy_ = false;
    if (!owner_ || !outcome || !owner) return;
    if (*outcome == QStringLiteral("slotErop")) {
      if (!pulse_) pulse_ = std::make_unique<KitAnimation>(owner_, kPulseMs, 0, [this] { rebuild_(); });
      // The animation is made once and reused, so it has to go back to 0 to play again.
      pulse_->jumpTo(0);
      pulse_->animateTo(1);
      timers_ = &KitX::timers(owner_);
      // Without this, the timer of an earlier flash would end the new one too soon.
      if (flashTimer_) timers_->cancel(flashTimer_);
      flash_ = true;
      flashTimer_ = timers_->start(std::chrono::milliseconds(kFlashMs), [this, alive] {
        if (!*alive) return;
        flashTimer_ = 0;
        flash_ = false;
        rebuild_();
      });
      rebuild_();
    } else if (*outcome == QStringLiteral("teLaat")) {
      ZuveziTap tap;
      tap.at = owner->clock().now().toMSecsSinceEpoch();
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
  QPointer<QWidget> navigator(RootNavigator::find(owner_));
  if (!navigator) navigator = owner_->window();
  auto alive = alive_;
  touch->emergency(owner_, [this, alive, navigator](std::optional<ZuveziTap> tap) {
    if (*alive) busy_ = false;
    if (!tap || !navigator) return;
    // Other outcomes end without a message, though busy_ has already been cleared.
    if (tap->outcome != QStringLiteral("gestopt") && tap->outcome != QStringLiteral("routineUit")) return;
    if (FocusTouch* t = FocusTouch::instance()) t->show(navigator, *tap);
  });
}

}  // namespace vamsu::app
