/*
 * Gives the lock settings their short texts in the app's language, worked out anew at each call,
 * so a shown text has to be asked for again after a change.
 */
#include "app/ui/screens/lockscreen/LockLabels.h"

#include "app/data/store/focus/FocusControl.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {

QString appTapModeLabel(AppTapMode mode) {
  switch (mode) {
    case AppTapMode::free: return tr4("In- en uittikken", "Touch in and out", "Badger et sortir", "An- und wieder antippen");
    case AppTapMode::strictOut: return tr4("Alleen intikken", "Touch in only", "Badger seulement", "Nur antippen");
    // Leaves the switch for the shared return below, which also answers a value outside the enum.
    case AppTapMode::tagOnly: break;
  }
  return tr4("Uit", "Off", "Désactivé", "Aus");
}

QString lockPermissionTitle() {
  // The lock's access to apps and sites on this computer.
  return tr4("Toegang tot apps", "App access", "Accès aux applis", "App-Zugriff");
}

QString tikkenRowLabel(const FocusControl& store) {
  if (store.focusCountsDown()) {
    return tr4("Aftellen · ", "Countdown · ", "Minuteur · ", "Timer · ") + fmtMinutes(store.focusCountdownMinutes());
  }
  return tr4("Uittikken", "Touch out", "Badger pour sortir", "Wieder antippen");
}

}  // namespace vamsu::app
