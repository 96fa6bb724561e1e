/*
 * Holds one process-wide set of focus-page state and answers which focus face applies. Setters
 * store the new value before they emit, so a slot that reads back sees the current state; view and
 * hush stay silent when nothing changed, while asks, wakes and tab switches count and signal on
 * each call. The predicates keep no state and read the stores they are given.
 */
#include "app/ui/focusparts/FocusDark.h"

#include <QWidget>

#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app {

FocusDark& FocusDark::instance() {
  static FocusDark* dark = new FocusDark;
  return *dark;
}

void FocusDark::setInView(bool inView) {
  FocusDark& d = instance();
  if (d.inView_ == inView) return;
  d.inView_ = inView;
  emit d.inViewChanged();
}

void FocusDark::setHush(double hush) {
  FocusDark& d = instance();
  if (d.hush_ == hush) return;
  d.hush_ = hush;
  emit d.hushChanged();
}

void FocusDark::open() {
  FocusDark& d = instance();
  ++d.asks_;
  emit d.asked();
}

void FocusDark::wake() {
  FocusDark& d = instance();
  ++d.wakes_;
  emit d.woken();
}

void FocusDark::countTabSwitch() {
  FocusDark& d = instance();
  ++d.tabSwitches_;
  emit d.tabSwitched();
}

// lockState() is dereferenced only after lockInUse() holds. A routine lock without an end counts
// as running; one ending exactly now has ended.
bool FocusDark::tappedIn(const FocusControl& store, const LockBridge& lock) {
  if (store.ownSession() || store.mirroredSession()) return true;
  if (!lock.lockInUse() || !lock.lockState()->routineLock) return false;
  const auto& until = lock.lockState()->routineLock->until;
  return !until || *until > momentOfMicros(store.clock().nowMicros());
}

bool FocusDark::isPadScreen(const QWidget* context) {
  if (padShot()) {
    // Without a context the size is invalid (-1 by -1), so the answer is false.
    const QSize size = context ? context->window()->size() : QSize();
    return std::min(size.width(), size.height()) >= 700;
  }
  return macLockInUse();
}

// Insets up to 34 give 24 + 62 = 86; an inset of 40 gives 92.
double FocusDark::tabBar(double bottomInset) { return std::max(bottomInset - 10, 24.0) + 62; }

// An own session outranks a mirrored one, and a session that is not `mine` gives false even while
// a routine lock holds.
bool FocusDark::shows(const FocusControl& store, const LockBridge& lock, bool wide) {
  if (wide || !lock.lockInUse()) return false;
  std::optional<FocusSession> session = store.ownSession();
  if (!session) session = store.mirroredSession();
  if (session) return session->mine;
  const auto state = lock.zuvezi();
  return state && state->routineLock.has_value();
}

bool FocusDark::padFocus(const QWidget* context) {
  const LockBridge* lock = StoreScope::find<LockBridge>(context);
  return isPadScreen(context) && lock && lock->lockInUse();
}

}  // namespace vamsu::app
