#include "app/ui/screens/shell/ShellOffers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "app/core/RunModes.h"
#include "app/data/AppError.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/store/AppStore.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/root/RootNavigator.h"
#include "app/ui/root/StoreScope.h"
#include "app/ui/screens/shell/ShellDialog.h"

namespace vamsu::app::shell {
namespace {

OfferLinks& links() {
  static OfferLinks all;
  return all;
}

bool touchMomentShowing() { return links().touchMomentShowing && links().touchMomentShowing(); }

void afterFrame(QWidget* context, std::function<void(QWidget*)> then) {
  QPointer<QWidget> alive = context;
  QMetaObject::invokeMethod(
      qApp, [alive, then] { then(alive); }, Qt::QueuedConnection);
}

QString failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AppError& error) {
    return error.text();
  } catch (...) {
    return errors::generic();
  }
}

bool sessionRuns(const AppStore& store) { return store.ownSession() || store.mirroredSession(); }

}  // namespace

bool NotificationsOnce::asking = false;
bool NotificationsOnce::done = false;
bool TagSwitchOnce::asking = false;
std::function<Future<Done>(AppStore&, bool)> TagSwitchOnce::record;

void setOfferLinks(OfferLinks all) { links() = std::move(all); }

void pushLockSteps(QWidget* context, bool notificationsOnly) {
  if (links().pushSteps) links().pushSteps(context, notificationsOnly);
}

void ShellOffers::check(QWidget* shell, bool& stepsShown, const std::function<bool()>& canAsk) {
  AppStore& store = StoreScope::read(shell);
  const auto& state = store.lockState();
  if (!stepsShown && state && state->nfc && !state->stepsSeen) {
    stepsShown = true;
    afterFrame(shell, [](QWidget* alive) {
      if (alive && links().pushSteps) links().pushSteps(alive, false);
    });
  }
  NotificationsOnce::check(shell, canAsk);
  TagSwitchOnce::check(shell, canAsk);
}

void NotificationsOnce::check(QWidget* context, const std::function<bool()>& canAsk) {
  if (asking || done) return;
  AppStore& store = StoreScope::read(context);
  const auto& state = store.lockState();
  if (!state || !state->nfc || sessionRuns(store)) return;
  if (shotPath() && startSheet() != QStringLiteral("meldingen-los")) return;
  if (!state->stepsSeen) {
    done = true;
    return;
  }
  asking = true;
  QPointer<QWidget> alive = context;
  // A failure clears asking and goes to the error line; it never leaves
  // the event loop's handler.
  const auto fail = [&store](std::exception_ptr failure) {
    asking = false;
    store.setError(failureText(failure));
  };
  Zuvezi::notifications().listen([alive, canAsk, fail, &store](const std::optional<QString>* answer,
                                                               std::exception_ptr failure) {
    if (failure) return fail(failure);
    if (*answer != QStringLiteral("open")) {
      done = true;
      asking = false;
      return;
    }
    afterFrame(alive, [canAsk, fail, &store](QWidget* context) {
      if (!context || touchMomentShowing() || !canAsk() || sessionRuns(store) || !links().pushSteps) {
        asking = false;
        return;
      }
      done = true;
      links().pushSteps(context, true).listen([fail](const Done*, std::exception_ptr failure) {
        if (failure) return fail(failure);
        asking = false;
      });
    });
  });
}

void TagSwitchOnce::check(QWidget* context, const std::function<bool()>& canAsk) {
  AppStore& store = StoreScope::read(context);
  if (asking || !store.tagSwitchOffer() || shotPath()) return;
  asking = true;
  afterFrame(context, [canAsk, &store](QWidget* alive) {
    if (!alive || touchMomentShowing() || !canAsk() || !store.tagSwitchOffer()) {
      asking = false;
      return;
    }
    QPointer<QWidget> still = alive;
    showTagSwitchDialog(alive).listen([still, &store](const bool* answer, std::exception_ptr failure) {
      if (failure) {
        asking = false;
        store.setError(failureText(failure));
        return;
      }
      if (!still) {
        asking = false;
        return;
      }
      (record ? record(store, *answer) : store.answerTagSwitch(*answer)).listen([&store](const Done*, std::exception_ptr failure) {
        asking = false;
        if (failure) store.setError(failureText(failure));
      });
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
  return showDialog(context, spec).then([](const std::any& answer) {
    const bool* yes = std::any_cast<bool>(&answer);
    return yes && *yes;
  });
}

}  // namespace vamsu::app::shell
