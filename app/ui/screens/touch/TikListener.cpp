/*
 * A hidden widget that passes touches from the lock core to `TikControl::handle`, both as they are
 * signalled and by asking for the last one at start and at each resume.
 */
#include "app/ui/screens/touch/TikListener.h"

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/lifecycle/AppLifecycle.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/screens/touch/TikControl.h"

namespace vamsu::app::touch {

TikListener::TikListener(QWidget* parent, std::function<void()> toFocus) : QWidget(parent), toFocus_(std::move(toFocus)) {
  setObjectName(QStringLiteral("tik-luisteraar"));
  hide();
  // Under test it stays a bare widget: no signals, no first fetch.
  if (underTest()) return;
  connect(&Zuvezi::taps(), &ZuveziTaps::tapped, this,
          [this](const ZuveziTap& tap) { TikControl::the().handle(this, tap, toFocus_); });
  if (AppLifecycle* life = AppLifecycle::current()) {
    connect(life, &AppLifecycle::resumed, this, [this] { fetch(); });
  }
  // After the first frame: the launch's own moments first, then the kept touch.
  QMetaObject::invokeMethod(this, [this] {
    if (TikMoment::takeProbe() == QStringLiteral("koppelen")) {
      TikControl::the().tikInApp(this);
    }
    fetch();
  }, Qt::QueuedConnection);
}

// May bring a touch the signal has already delivered; the repeat check in `handle` keeps it from
// showing twice.
void TikListener::fetch() {
  Zuvezi::lastTap().listen(this, [this](const std::optional<ZuveziTap>* tap, std::exception_ptr) {
    if (tap && *tap) TikControl::the().handle(this, **tap, toFocus_);
  });
}

}  // namespace vamsu::app::touch
