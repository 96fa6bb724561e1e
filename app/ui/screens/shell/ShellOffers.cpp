/*
 * Decides on each shell check whether to open the lock's set-up steps, the notifications step or
 * the touchpoint question. The lock's screens come in through the installed OfferLinks, so this
 * code only calls what has been set. Each offer raises its flag before it waits for a frame, an
 * answer or a page, which keeps a second check from starting it again. Every path out of that wait
 * has to lower `asking`, also when the context is gone, or the offer stays blocked for the rest of
 * the run.
 */
#include "app/ui/screens/shell/ShellOffers.h"

#include <QCoreApplication>
#include <QWidget>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/AppError.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/lockbridge/TagSwitch.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/shell/ShellDialog.h"

namespace vamsu::app::shell {
namespace {

// Built on first use, so links can be installed without depending on the order in which statics
// are set up.
OfferLinks& links() {
  static OfferLinks all;
  return all;
}

bool touchMomentShowing() { return links().touchMomentShowing && links().touchMomentShowing(); }

// After the current frame: `then` gets the context, or none once it is
// gone, so that a flag set for it is always cleared.
void afterFrame(QWidget* context, std::function<void(QWidget*)> then) {
  auto still = bound(context, [context] { return context; }, static_cast<QWidget*>(nullptr));
  // Queued on the application, not on the context: Qt drops a queued call whose receiver is
  // destroyed, and then `then` would never run to clear its flag.
  QMetaObject::invokeMethod(
      qApp, [still, then]() mutable { then(still()); }, Qt::QueuedConnection);
}

// Needs a failure that is set, since rethrowing a null exception_ptr is undefined; the callers
// test it first. An AppError gives its own text, anything else the generic one.
QString failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AppError& error) {
    return error.text();
  } catch (...) {
    return errors::generic();
  }
}

bool sessionRuns(const FocusControl& focus) { return focus.ownSession() || focus.mirroredSession(); }

}  // namespace

bool NotificationsOnce::asking = false;
bool NotificationsOnce::done = false;
bool TagSwitchOnce::asking = false;
std::function<Future<Done>(TagSwitch&, bool)> TagSwitchOnce::record;

void setOfferLinks(OfferLinks all) { links() = std::move(all); }
const OfferLinks& offerLinks() { return links(); }

Future<Done> pushLockSteps(QWidget* context, bool notificationsOnly) {
  if (links().pushSteps) return links().pushSteps(context, notificationsOnly);
  return Future<Done>::ready(Done{});
}

void ShellOffers::check(QWidget* shell, bool& stepsShown, const std::function<bool()>& canAsk) {
  const auto& state = StoreScope::read<LockBridge>(shell).lockState();
  if (!stepsShown && state && state->nfc && !state->stepsSeen) {
    // Set before the queued push, so that another check in the same frame does not open the steps
    // twice.
    stepsShown = true;
    afterFrame(shell, [](QWidget* shown) {
      if (shown && links().pushSteps) links().pushSteps(shown, false);
    });
  }
  NotificationsOnce::check(shell, canAsk);
  TagSwitchOnce::check(shell, canAsk);
}

void NotificationsOnce::check(QWidget* context, const std::function<bool()>& canAsk) {
  if (asking || done) return;
  const LockBridge& lock = StoreScope::read<LockBridge>(context);
  FocusControl& focus = StoreScope::read<FocusControl>(context);
  StudyTables& tables = StoreScope::read<StudyTables>(context);
  const auto& state = lock.lockState();
  // Leaves both flags as they are, so a later check tries again once the lock state is known or
  // the session has ended.
  if (!state || !state->nfc || sessionRuns(focus)) return;
  if (shotPath() && startSheet() != QStringLiteral("meldingen-los")) return;
  // With unseen steps, ShellOffers::check opens the full set, so the separate notifications step
  // is dropped for this run.
  if (!state->stepsSeen) {
    done = true;
    return;
  }
  asking = true;
  // A failure clears asking and goes to the error line; it never leaves
  // the event loop's handler. The store outlives the shell.
  const auto fail = [&tables](std::exception_ptr failure) {
    asking = false;
    tables.setError(failureText(failure));
  };
  // The answer may come after the context is gone. `after` then returns false instead of true,
  // which tells the listener to finish without a context.
  auto after = bound(
      context,
      [context](std::function<void(QWidget*)> then) {
        afterFrame(context, std::move(then));
        return true;
      },
      false);
  Zuvezi::notifications().listen([after, canAsk, fail, &focus](const std::optional<QString>* answer,
                                                                std::exception_ptr failure) mutable {
    if (failure) return fail(failure);
    // The answer may be read only after the failure test above. One without a value differs from
    // "open" too, so it also settles the matter for this run.
    if (*answer != QStringLiteral("open")) {
      done = true;
      asking = false;
      return;
    }
    // Looks at everything again, because a session, a touch moment or another page may have come
    // up during the wait. Stopping here clears only `asking`, so a later check can still ask.
    const auto ask = [canAsk, fail, &focus](QWidget* context) {
      if (!context || touchMomentShowing() || !canAsk() || sessionRuns(focus) || !links().pushSteps) {
        asking = false;
        return;
      }
      // Set before the page opens, so a failed push is not tried again this run, while `asking`
      // stays up until the page has closed or failed.
      done = true;
      links().pushSteps(context, true).listen([fail](const Done*, std::exception_ptr failure) {
        if (failure) return fail(failure);
        asking = false;
      });
    };
    // Without a context the step still runs, with null, purely to clear `asking`.
    if (!after(ask)) QMetaObject::invokeMethod(qApp, [ask] { ask(nullptr); }, Qt::QueuedConnection);
  });
}

void TagSwitchOnce::check(QWidget* context, const std::function<bool()>& canAsk) {
  TagSwitch& tagSwitch = StoreScope::read<TagSwitch>(context);
  StudyTables& tables = StoreScope::read<StudyTables>(context);
  if (asking || !tagSwitch.tagSwitchOffer() || shotPath()) return;
  asking = true;
  afterFrame(context, [canAsk, &tagSwitch, &tables](QWidget* shown) {
    if (!shown || touchMomentShowing() || !canAsk() || !tagSwitch.tagSwitchOffer()) {
      asking = false;
      return;
    }
    // The answer is recorded only while the shell is still there.
    auto answer = bound(
        shown,
        [&tagSwitch, &tables](bool accept) {
          (record ? record(tagSwitch, accept) : tagSwitch.answerTagSwitch(accept))
              .listen([&tables](const Done*, std::exception_ptr failure) {
                asking = false;
                if (failure) tables.setError(failureText(failure));
              });
          return true;
        },
        false);
    showTagSwitchDialog(shown).listen([answer, &tables](const bool* accept, std::exception_ptr failure) mutable {
      if (failure) {
        asking = false;
        tables.setError(failureText(failure));
        return;
      }
      // False means that the shell went away while the dialog was open: nothing is recorded and
      // only the flag is cleared.
      if (!answer(*accept)) asking = false;
    });
  });
}

Future<bool> showTagSwitchDialog(QWidget* context) {
  DialogSpec spec;
  spec.name = QStringLiteral("overstap");
  spec.dismissible = false;
  spec.title = tr4("Voortaan met je tikpunt?", "Use your touchpoint from now on?", "Désormais avec votre balise ?",
                   "Ab jetzt mit deinem Tipp-Punkt?");
  spec.text = tr4(
      "Tot nu toe tikte je in en uit in de app, zonder tikpunt. Kies je voor je tikpunt, dan gaat het slot er alleen "
      "nog met een tik op en af.",
      "Until now you touched in and out in the app, without a touchpoint. Choose your touchpoint and the lock only "
      "goes on and off with a touch.",
      "Jusqu’ici, vous badgiez directement dans l’app, sans balise. Avec votre balise, le verrou ne s’active et ne se "
      "retire plus qu’en badgeant.",
      "Bisher hast du deine Apps direkt in der App gesperrt und freigegeben, ohne Tipp-Punkt. Mit deinem Tipp-Punkt "
      "geht das nur noch per Antippen.");
  spec.buttons = {{tr4("Zo laten", "Keep as is", "Ne rien changer", "So lassen"), QStringLiteral("overstap-nee"),
                   &AppColors::textSecondary, std::any(false)},
                  {tr4("Met tikpunt", "With touchpoint", "Avec la balise", "Mit Tipp-Punkt"),
                   QStringLiteral("overstap-ja"), &AppColors::button, std::any(true)}};
  // The pointer form of any_cast gives null for an empty or differently typed answer, so a dialog
  // that closes without a button's value counts as no instead of throwing.
  return showDialog(context, spec).then([](const std::any& answer) {
    const bool* yes = std::any_cast<bool>(&answer);
    return yes && *yes;
  });
}

}  // namespace vamsu::app::shell
