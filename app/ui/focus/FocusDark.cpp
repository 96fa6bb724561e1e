#include "app/ui/focus/FocusDark.h"

#include <algorithm>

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

void FocusDark::open() { emit instance().asked(); }

void FocusDark::wake() { emit instance().woken(); }

double FocusDark::tabBar(double bottomInset) { return std::max(bottomInset - 10, 24.0) + 62; }

}  // namespace vamsu::app
