/*
 * Lets the user choose which apps and websites are locked, from a list row or from a sheet of its
 * own. The row opens the picker at once when permission and browsers are in order, and otherwise
 * the sheet, which shows what is missing. Either way the picker's answer is written to the lock
 * bridge, and the sheet refills itself when the bridge or the focus store changes. While tap
 * settings are held, the row leads to the sheet, and the sheet offers no way to pick.
 */
#include "app/ui/screens/lockscreen/AppChoice.h"

#include <QPointer>
#include <QVBoxLayout>

#include <set>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/screens/lockscreen/AppPickers.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/screens/lockscreen/LockRows.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// The pointer is null once the widget is destroyed; a hidden widget counts as gone too.
bool shown(const QPointer<QWidget>& context) { return context && context->isVisible(); }

QString chooseAgainText() { return tr4("Kies opnieuw", "Choose again", "Choisir à nouveau", "Neu wählen"); }
QString tooManyApps() { return tr4("Max 50 apps", "Max 50 apps", "50 applis max.", "Max. 50 Apps"); }
QString tooManySites() { return tr4("Max 50 websites", "Max 50 websites", "50 sites web max.", "Max. 50 Websites"); }

bool held(const QWidget* context) { return StoreScope::read<FocusControl>(context).tapSettingsHeld(); }

}  // namespace

// Off the Mac one call does the whole job. On the Mac an app sheet and then a website sheet follow
// each other, and the future returned at once is completed by whichever step ends the chain: the
// present state when the first sheet closes without an answer, the saved apps when the websites
// are skipped, or the result of saving the websites.
Future<LockAnswer> pickLockApps(QWidget* context) {
  if (!ZuveziState::onMac()) return Zuvezi::pickApps();
  QPointer<QWidget> ctx(context);
  Future<LockAnswer> answer;
  showAppSheet<std::set<QString>>(context, [](QWidget* parent) { return new SlotAppsSheet(true, parent); })
      .listen([ctx, answer](const std::optional<std::set<QString>>* chosen, std::exception_ptr failure) {
        // Nothing has been saved yet at this point, so a failure, a closed sheet or a page that
        // has gone all answer with the state as it is.
        if (failure || !*chosen || !shown(ctx)) return Zuvezi::state().forward(answer);
        std::map<QString, QString> names;
        for (const QString& id : **chosen) {
          // An app without a known name is stored under its id, so each chosen id has an entry.
          const auto it = SlotAppsSheet::names().find(id);
          names[id] = it != SlotAppsSheet::names().end() ? it->second : id;
        }
        Zuvezi::chooseApps(**chosen, names).listen([ctx, answer](const LockAnswer* state, std::exception_ptr failure) {
          if (failure) return answer.fail(failure);
          // The apps are saved by now. Keeping this answer means that a page that has gone, a
          // closed website sheet or its failure still reports them.
          const LockAnswer kept = *state;
          if (!shown(ctx)) return answer.complete(kept);
          showAppSheet<QStringList>(ctx, [](QWidget* parent) { return new MacSitesSheet(parent); })
              .listen([answer, kept](const std::optional<QStringList>* sites, std::exception_ptr failure) {
                if (!failure && *sites) return Zuvezi::chooseSites(**sites).forward(answer);
                answer.complete(kept);
              });
        });
      });
  return answer;
}

Future<LockAnswer> allowLock(QWidget*) { return Zuvezi::allow(); }

// The first match wins, from what needs attention down to the plain count: with chooseAgain set
// and 3 apps chosen, the row says to choose again and does not mention the 3.
std::pair<QString, KitColor> appsRowLabel(QWidget*, const ZuveziState& state) {
  if (state.chooseAgain) return {chooseAgainText(), role(&AppColors::warn)};
  if (state.refused == QStringLiteral("teveelApps")) return {tooManyApps(), role(&AppColors::warn)};
  if (state.refused == QStringLiteral("teveelSites")) return {tooManySites(), role(&AppColors::warn)};
  if (sitesOpenSomewhere(state)) return {noExtensionNote(), role(&AppColors::warn)};
  const QString counts = zuveziCounts(state.apps, state.categories, state.sites);
  return {counts.isEmpty() ? tr4("Kies apps", "Choose apps", "Choisir les applis", "Apps wählen") : counts, KitColor{}};
}

void openAppsRow(QWidget* context, std::function<void()> close) {
  LockBridge& lock = StoreScope::read<LockBridge>(context);
  const auto state = lock.zuvezi();
  // Like a missing permission, a browser without the extension is shown in
  // the apps sheet first.
  if (state && state->allowed() && !held(context) && !sitesOpenSomewhere(*state)) {
    pickLockApps(context).listen([&lock](const LockAnswer* answer, std::exception_ptr failure) {
      if (!failure) lock.setZuvezi(*answer);
    });
    return;
  }
  // The list may be a sheet that closes: the apps sheet opens over the page
  // below it.
  QWidget* host = RootNavigator::of(context)->parentWidget();
  if (close) close();
  showSheet(host, [](QWidget* parent) { return new AppsSheet(parent); });
}

// ---------------------------------------------------------------- AppsSheet

AppsSheet::AppsSheet(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("apps"));
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new SheetFrame(SheetFrame::Settings{appsAndSitesTitle(), {body_}}, this));
  StoreScope::follow(this, {&LockBridge::lockChanged, &FocusControl::focusChanged}, [this] { fill(); });
  fill();
}

// The pill and the button are made once and then shown or hidden; the rows are made anew on each
// call, as their number, text and tap action change. Without a state the body is hidden.
void AppsSheet::fill() {
  auto* column = static_cast<QVBoxLayout*>(body_->layout());
  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  const bool isHeld = held(this);
  if (!state) {
    body_->setVisible(false);
    return;
  }
  body_->setVisible(true);
  if (!held_) {
    held_ = heldPill(body_);
    column->addWidget(held_);
  }
  held_->setVisible(isHeld);
  if (!allow_) {
    allow_ = new PrimaryButton(tr4("Doorgaan naar toegang tot apps", "Continue to app access",
                                   "Continuer vers l’accès aux applis", "Weiter zum App-Zugriff"),
                               [this] {
                                 LockBridge& lock = StoreScope::read<LockBridge>(this);
                                 allowLock(this).then(this, [&lock](const LockAnswer& answer) {
                                   lock.setZuvezi(answer);
                                   return Done{};
                                 });
                               },
                               PrimaryButton::Options{false, true, false}, body_);
    allow_->setObjectName(QStringLiteral("apps-toestemming"));
    column->addWidget(allow_);
  }
  allow_->setVisible(!state->allowed() && !isHeld);

  // What the apps row says.
  const FocusControl& focus = StoreScope::read<FocusControl>(this);
  const auto own = focus.ownSession();
  const bool lockedNow = own && own->mine && own->slot && own->phaseAt(focus.focusNow()).isFocus;
  KitColor color;
  // During a locked focus phase the row shows what is on the lock, not what was chosen. With 5
  // apps chosen and 3 on the lock it counts 3 and turns to the warning colour. Apps, categories
  // and sites are compared one by one, so a surplus in one cannot hide a shortage in another.
  if (lockedNow && state->onLock) {
    const LockCounts& on = *state->onLock;
    const QString counts = zuveziCounts(on.apps, on.categories, on.sites);
    if (counts.isEmpty()) {
      value_ = tr4("Niets op slot", "Nothing locked", "Rien de verrouillé", "Nichts gesperrt");
      color = role(&AppColors::warn);
    } else {
      value_ = tr4("%1 op slot", "%1 locked", "Verrouillé\u00a0: %1", "%1 gesperrt").arg(counts);
      if (on.apps < state->apps || on.categories < state->categories || on.sites < state->sites) {
        color = role(&AppColors::warn);
      }
    }
  } else if (state->chooseAgain) {
    value_ = chooseAgainText();
    color = role(&AppColors::warn);
  } else if (pickedHere_ && state->refused == QStringLiteral("teveelApps")) {
    value_ = tooManyApps();
    color = role(&AppColors::warn);
  } else if (pickedHere_ && state->refused == QStringLiteral("teveelSites")) {
    value_ = tooManySites();
    color = role(&AppColors::warn);
  } else {
    const QString counts = zuveziCounts(state->apps, state->categories, state->sites);
    value_ = counts.isEmpty() ? tr4("Kies", "Choose", "Choisir", "Auswählen") : counts;
  }
  std::function<void()> action;
  if (state->allowed() && !isHeld) action = [this] { pick(); };
  delete rows_;
  auto* row = new SettingRow(tr4("Apps", "Apps", "Applis", "Apps"), value_, nullptr, color, action);
  row->setObjectName(QStringLiteral("apps gewoon"));
  rows_ = new KitRows({row}, 0.0, body_);
  column->addWidget(rows_);
  // The browsers where chosen websites stay open; with no website chosen
  // nothing stays open, whatever browsers the user has.
  delete browsers_;
  // Needed because the block below may build no new list, and the next fill() deletes this pointer
  // again.
  browsers_ = nullptr;
  if (sitesOpenSomewhere(*state)) {
    std::vector<QWidget*> browsers;
    for (const QString& name : state->browsersWithoutExtension) {
      auto* browser = new SettingRow(name, noExtensionNote(), nullptr, role(&AppColors::warn));
      browser->setObjectName(QStringLiteral("browser ") + name);
      browsers.push_back(browser);
    }
    browsers_ = new KitRows(browsers, 0.0, body_);
    column->addWidget(browsers_);
  }
  layout()->invalidate();
}

void AppsSheet::pick() {
  // Set before the refill, so a refusal for too many apps or sites shows only after a pick in this
  // sheet; one left from earlier is passed over. The new answer shows once the bridge's change
  // calls fill().
  pickedHere_ = true;
  fill();
  LockBridge& lock = StoreScope::read<LockBridge>(this);
  pickLockApps(this).then(this, [&lock](const LockAnswer& answer) {
    lock.setZuvezi(answer);
    return Done{};
  });
}

}  // namespace vamsu::app
