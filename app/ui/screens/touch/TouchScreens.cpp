/*
 * Registers the touch control, a factory for the shell's touch listener and an opener for the
 * bypass start scene, so other code reaches these screens through callbacks.
 */
#include "app/ui/screens/touch/TouchScreens.h"

#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/screens/touch/TikControl.h"
#include "app/ui/screens/touch/TikListener.h"
#include "app/ui/screens/touch/TouchDialogs.h"

namespace vamsu::app::touch {

void installTouchScreens() {
  TikControl::install();
  setShellPlaceMaker(ShellPlace::TouchListener,
                     [](QWidget* parent) -> QWidget* { return new TikListener(parent, [] { FocusDark::open(); }); });
  // A made-up bypass: turn 1 of 3, now.
  setStartSceneOpener(StartScene::Bypass, [](QWidget* context, const QString& name) {
    // False tells the caller that the name was not handled here.
    if (name != QStringLiteral("omzeild")) return false;
    ZuveziTap tap = madeUpTap(StoreScope::clock(context).nowMillis(), QStringLiteral("omzeild"));
    tap.turn = 1;
    tap.limit = 3;
    // The returned future is dropped, so true means opened, not closed.
    showBypass(context, tap, false);
    return true;
  });
}

}  // namespace vamsu::app::touch
