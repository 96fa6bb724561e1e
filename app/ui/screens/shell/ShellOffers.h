#pragma once

#include <functional>

#include "app/core/Future.h"

class QWidget;

namespace vamsu::app {
class TagSwitch;
}

namespace vamsu::app::shell {

// What the offers need of the lock's own screens, which install it: the
// set-up steps as a full-screen page (all steps, or only the notifications
// step), done when the page has closed; and whether the touch moment shows.
// Without them no steps open and no touch moment counts as showing.
struct OfferLinks {
  std::function<Future<Done>(QWidget* context, bool notificationsOnly)> pushSteps;
  std::function<bool()> touchMomentShowing;
};
void setOfferLinks(OfferLinks links);
// The links as installed, so that each owner sets only its own part.
const OfferLinks& offerLinks();
// Pushes the set-up steps over `context` when their screen is installed;
// done when the page has closed, at once when nothing opened.
Future<Done> pushLockSteps(QWidget* context, bool notificationsOnly);

// The one-time offers each shell build checks: the lock's set-up steps
// (once per shell, `stepsShown`), the notifications step (once per run)
// and the question to touch in with a touchpoint from now on.
namespace ShellOffers {
void check(QWidget* shell, bool& stepsShown, const std::function<bool()>& canAsk);
}

// The offers' run-wide flags.
struct NotificationsOnce {
  static bool asking;
  static bool done;
  static void check(QWidget* context, const std::function<bool()>& canAsk);
};
struct TagSwitchOnce {
  static bool asking;
  // How an answer is recorded; tests put in one that fails as the real
  // store never does. Empty: the store's.
  static std::function<Future<Done>(TagSwitch& tagSwitch, bool accept)> record;
  static void check(QWidget* context, const std::function<bool()>& canAsk);
};

// Asks whether to touch in with the touchpoint from now on: true or false.
Future<bool> showTagSwitchDialog(QWidget* context);

}  // namespace vamsu::app::shell
