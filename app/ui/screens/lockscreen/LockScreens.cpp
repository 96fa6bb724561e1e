/*
 * Connects the lock's sheets to the places that open them. installLockScreens fills the link
 * tables of the settings and the offers, and hands openers to the touch control, the
 * do-not-disturb row and the start scenes. Those callers then reach the sheets through stored
 * functions, so the install has to run before they need them. The helpers above it turn a scene's
 * name into the sheet to show and answer whether they knew the name.
 */
#include "app/ui/screens/lockscreen/LockScreens.h"

#include <QString>

#include <set>

#include "app/data/store/focus/FocusLengths.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/dnd/DndLinkSheet.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/screens/lockscreen/AppChoice.h"
#include "app/ui/screens/lockscreen/AppPickers.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/screens/lockscreen/TikkenSheet.h"
#include "app/ui/screens/lockscreen/TouchWithout.h"
#include "app/ui/screens/lockscreen/ZuveziSteps.h"
#include "app/ui/screens/touch/TikControl.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/ShellOffers.h"

namespace vamsu::app {
namespace {

void openTikken(QWidget* context, bool wheel) {
  showSheet(context, [wheel](QWidget* parent) { return new TikkenSheet(wheel, parent); });
}

// The question scenes open the same sheet as "tikken", with the wheel closed: TikkenSheet reads
// the start sheet's name itself and puts the question on top. An unknown name shows nothing and
// gives false.
bool openTouchScene(QWidget* context, const QString& name) {
  if (name == QStringLiteral("tikken-tijd")) {
    openTikken(context, true);
  } else if (name == QStringLiteral("tikken") || name == QStringLiteral("intikken-vraag") ||
             name == QStringLiteral("intikken-vraag-leeg") || name == QStringLiteral("streng-vraag") ||
             name == QStringLiteral("vast-vraag")) {
    openTikken(context, false);
  } else if (name == QStringLiteral("tikpunten") || name == QStringLiteral("zonder-tikpunt")) {
    // The row that opens the mode sheet lives on the touchpoints sheet.
    showSheet(context, [](QWidget* parent) { return new TikpuntenSheet(parent); });
  } else if (name == QStringLiteral("apps")) {
    showSheet(context, [](QWidget* parent) { return new AppsSheet(parent); });
  } else {
    return false;
  }
  return true;
}

bool openPicker(QWidget* context, const QString& name) {
  if (name == QStringLiteral("mac-apps")) {
    showSheet(context, [](QWidget* parent) { return new SlotAppsSheet(true, parent); });
  } else if (name == QStringLiteral("mac-sites")) {
    showSheet(context, [](QWidget* parent) { return new MacSitesSheet(parent); });
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Each link table is read, changed and set back as a whole, so the fields not assigned here keep
// what was installed before. The changes to the local copy count only once it is set.
void installLockScreens() {
  shell::SettingsLinks links = shell::settingsLinks();
  // The label gets minutes only for a countdown: with 45 minutes stored but the countdown off, it
  // receives nullopt and not 45.
  links.tikkenLabel = [](const FocusLengths& lengths) {
    return tikkenRowLabel(lengths.focusCountsDown() ? std::optional<int>(lengths.focusCountdownMinutes())
                                                    : std::nullopt);
  };
  links.openTikken = [](QWidget* context) { openTikken(context, false); };
  links.appsLabel = [](const ZuveziState& state) { return appsRowLabel(nullptr, state); };
  links.openApps = [](QWidget* context, std::function<void()> close) { openAppsRow(context, std::move(close)); };
  shell::setSettingsLinks(links);

  shell::OfferLinks offers = shell::offerLinks();
  offers.pushSteps = [](QWidget* context, bool notificationsOnly) {
    return pushZuveziSteps(context, StepsOptions{notificationsOnly, false});
  };
  offers.touchMomentShowing = [] { return touch::TikControl::the().isOpen(); };
  shell::setOfferLinks(offers);
  touch::TikControl::setTikInAppOpener([](QWidget* context) { tikInApp(context); });
  // Both openers push the same steps and differ in the options: the offers pass their own first
  // flag with false as the second, the touch control passes false and true.
  touch::TikControl::setStepsOpener(
      [](QWidget* context) { return pushZuveziSteps(context, StepsOptions{false, true}); });

  // Without this opener the do-not-disturb row of TikkenSheet would still save a pending time when
  // tapped, but open nothing.
  setDndLinkOpener([](QWidget* context) { openDndLinkSheet(context); });
  setStartSceneOpener(StartScene::TouchSheet, openTouchScene);
  setStartSceneOpener(StartScene::MacList, openPicker);
}

}  // namespace vamsu::app
