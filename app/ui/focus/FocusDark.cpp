/*
 * Keeps the shared state of the focus page in one process-wide object and works out from the store
 * and the screen which focus layout applies. The setters store a value before they signal it, so a
 * slot that reads it back gets the new one, and an equal value signals nothing.
 */
#include "app/ui/focus/FocusDark.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/store/AppStore.h"
#include "app/ui/root/StoreScope.h"

namespace vamsu::app {

FocusDark& FocusDark::instance() {
  // Never deleted, so a late call, such as the card frame's setHush(0) in its destructor, still
  // finds it.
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

void FocusDark::open() { emit instance().asked(); }

void FocusDark::wake() { emit instance().woken(); }

// An inset of 20 gives 24 + 62 = 86; an inset of 44 gives 34 + 62 = 96.
double FocusDark::tabBar(double bottomInset) { return std::max(bottomInset - 10, 24.0) + 62; }

bool FocusDark::shows(const AppStore& store, bool wide) {
  if (wide || !store.lockInUse()) return false;
  std::optional<FocusSession> session = store.ownSession();
  if (!session) session = store.mirroredSession();
  // A session decides alone: one that is not `mine` gives false even when a routine lock is set.
  if (session) return session->mine;
  const auto state = store.zuvezi();
  return state && state->routineLock.has_value();
}

bool FocusDark::isPadScreen(const QWidget* context) {
  if (padShot()) {
    const QScreen* screen = context && context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    if (!screen) return false;
    // The shorter side counts, so turning the screen changes nothing: 1024 by 768 passes, 1200 by
    // 600 does not.
    const QSize size = screen->size();
    return std::min(size.width(), size.height()) >= 700;
  }
  return macLockInUse();
}

bool FocusDark::padFocus(const QWidget* context) {
  const AppStore* store = StoreScope::find(context);
  return isPadScreen(context) && store && store->lockInUse();
}

}  // namespace vamsu::app
