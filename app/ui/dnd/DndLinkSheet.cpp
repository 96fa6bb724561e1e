/*
 * Offers the sheet that links do-not-disturb to focus, and the host that puts it over a page. The
 * sheet reads the lock's state when it is made and shows either a button that turns the option off
 * or one that runs a test; the test asks LockBridge first and switches the option on through
 * FocusLockCalls only after a yes. The host listens to DndSync, and its showing_ flag keeps
 * repeated requests from stacking sheets. The flag is set before the sheet is queued and cleared
 * when the sheet's future finishes.
 */
#include "app/ui/dnd/DndLinkSheet.h"

#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/store/dnd/DndSync.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

QString DndLinkSheet::failureText() {
  return tr4("Dat lukte nog niet. Kijk of je GNOME of KDE Plasma gebruikt en meldingen aan staan.",
             "That didn’t work yet. Check that you use GNOME or KDE Plasma and that notifications are on.",
             "Cela n’a pas encore marché. Vérifie que tu utilises GNOME ou KDE Plasma et que les notifications sont "
             "activées.",
             "Das hat noch nicht geklappt. Prüfe, ob du GNOME oder KDE Plasma nutzt und Mitteilungen an sind.");
}

DndLinkSheet::DndLinkSheet(QWidget* parent) : ItemSheetBase(parent) {
  setObjectName(QStringLiteral("dndLinkSheet"));
  // The desktop's own do-not-disturb takes the place of a shortcut the user
  // would make: the steps say what TIRLU does there.
  steps_ = new StepList(
      {tr4("Gebruik GNOME of KDE Plasma: TIRLU zet daar zelf Niet storen aan en uit",
           "Use GNOME or KDE Plasma: TIRLU turns Do Not Disturb on and off there itself",
           "Utilise GNOME ou KDE Plasma : TIRLU y active et désactive Ne pas déranger lui-même",
           "Nutze GNOME oder KDE Plasma: TIRLU schaltet dort „Nicht stören“ selbst ein und aus"),
       tr4("Tijdens focus met slot staat Niet storen aan, tot het einde van je sessie",
           "During a locked focus, Do Not Disturb is on until your session ends",
           "Pendant un focus verrouillé, Ne pas déranger reste actif jusqu’à la fin de ta session",
           "Während eines gesperrten Fokus ist „Nicht stören“ an, bis deine Sitzung endet"),
       tr4("In een pauze en na je sessie gaat Niet storen weer uit",
           "During a break and after your session, Do Not Disturb goes off again",
           "Pendant une pause et après ta session, Ne pas déranger se désactive",
           "In einer Pause und nach deiner Sitzung geht „Nicht stören“ wieder aus"),
       tr4("Tik op Klaar om het te testen", "Tap Done to test it", "Touche Terminé pour tester",
           "Tippe auf Fertig, um es zu testen")},
      QString(), this);
  steps_->setObjectName(QStringLiteral("niet-storen-stappen"));
  failure_ = new KitLabel(failureText(), [](const QWidget* w) { return ThemeX::ty(w).body().withColor(ThemeX::c(w).bad); },
                          6, this);
  failure_->setObjectName(QStringLiteral("niet-storen-lukt-niet"));
  // The line is part of the form from the start and merely hidden, so a failed test only has to
  // show it.
  failure_->hide();

  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  // An absent state counts as off, which leads to the test button. The choice is made once, for as
  // long as this sheet exists.
  const bool on = state && state->dnd;
  auto* footer = new KitWidget(this);
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(0, 8, 0, 0);
  if (on) {
    done_ = new LinkBtn(tr4("Zet Niet storen uit", "Turn off Do Not Disturb", "Désactiver Ne pas déranger",
                            "„Nicht stören“ ausschalten"),
                        [this] {
                          StoreScope::read<FocusLockCalls>(this).setDnd(false).then(this, [this](const Done&) {
                            close();
                            return Done{};
                          });
                        },
                        footer);
    done_->setObjectName(QStringLiteral("niet-storen-uit"));
  } else {
    done_ = new LinkBtn(tr4("Klaar", "Done", "Terminé", "Fertig"), [this] { test(); }, footer);
    done_->setObjectName(QStringLiteral("niet-storen-klaar"));
  }
  column->addWidget(done_, 0, Qt::AlignHCenter);

  SheetFrame::Settings settings{
      .title = tr4("Koppel Niet storen", "Link Do Not Disturb", "Associer Ne pas déranger", "„Nicht stören“ verbinden"),
      .onSave =
          [this] {
            // Both the sync and its launcher may be absent; the settings are then not opened, but
            // the button still ends in done().
            if (DndSync* sync = StoreScope::find<DndSync>(this); sync && sync->launcher()) {
              sync->launcher()->openSettings();
            }
            return done();
          },
      .saveLabel = tr4("Open meldingen", "Open notifications", "Ouvrir les notifications", "Mitteilungen öffnen"),
      .footer = footer};
  setForm({steps_, failure_}, std::move(settings));
}

// Runs one test at a time. testing_ and the disabled button hold until the answer comes; only a
// failure releases them for another try. After a yes they stay as they are, because the sheet
// closes once setDnd has finished.
void DndLinkSheet::test() {
  if (testing_) return;
  testing_ = true;
  done_->setEnabled(false);
  // Clears the message of an earlier failed try, so it can't be taken for the result of this one.
  failure_->hide();
  LockBridge& lock = StoreScope::read<LockBridge>(this);
  FocusLockCalls& calls = StoreScope::read<FocusLockCalls>(this);
  lock.checkDnd().then(this, [this, &calls](bool ok) {
    if (ok) {
      calls.setDnd(true).then(this, [this](const Done&) {
        close();
        return Done{};
      });
    } else {
      testing_ = false;
      done_->setEnabled(true);
      failure_->show();
    }
    return Done{};
  });
}

Future<Done> openDndLinkSheet(QWidget* context) {
  return showSheet(context, [](QWidget* parent) -> QWidget* { return new DndLinkSheet(parent); })
      .then([](const std::any&) { return Done{}; });
}

// ---- the host ---------------------------------------------------------------------------

DndHost::DndHost(QWidget* page) : QObject(page), page_(page) {
  // Without a sync in scope the host simply never gets a request.
  if (DndSync* sync = StoreScope::find<DndSync>(page)) {
    connect(sync, &DndSync::askedChanged, this, [this] { showIfAsked(); });
  }
  // A request made before this host existed sends no new signal, so the current state is checked
  // once by hand.
  showIfAsked();
  if (startSheet() == QStringLiteral("niet-storen")) {
    StoreScope::timers(page).start(std::chrono::milliseconds(700), bound(this, [this] {
      // Skipped when a requested sheet is already up or queued by the time the timer fires.
      if (!showing_) openDndLinkSheet(page_);
    }));
  }
}

// Called at construction and on every askedChanged, so it has to bear repeated calls: it does
// nothing without a sync, without a request, or while a sheet from an earlier request is still
// open.
void DndHost::showIfAsked() {
  DndSync* sync = StoreScope::find<DndSync>(page_);
  if (!sync || !sync->asked() || showing_) return;
  StoreScope::read<LockBridge>(page_).dndLinkShown();
  // Set before the queued call rather than inside it, so a second askedChanged arriving in between
  // does not queue another sheet.
  showing_ = true;
  // Queued so the sheet opens from the event loop, and not in the middle of the page's
  // construction or of the sync's signal.
  QMetaObject::invokeMethod(this, [this] {
    // listen receives a result as well as an exception, so the flag is cleared on both; if it
    // stayed set, later requests would be ignored.
    openDndLinkSheet(page_).listen(this, [this](const Done*, std::exception_ptr) { showing_ = false; });
  }, Qt::QueuedConnection);
}

}  // namespace vamsu::app
