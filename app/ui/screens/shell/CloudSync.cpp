/*
 * Builds the sheet that turns syncing through the cloud folder on and off, plus the dialogs it
 * asks its questions with. The store's settings and the lock state decide what the switch shows:
 * `fill` copies them into the sheet, at the start and again on each settings or focus change. A
 * flip runs through `toggle` as a chain of futures. Turning on asks for the folder's state, lets
 * the user pick a copy, joins the study and only then sets the setting; turning off leaves the
 * study first. While a chain runs `busy_` holds back further flips, and `finish` clears it and
 * puts the switch back in line with the store.
 */
#include "app/ui/screens/shell/CloudSync.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/AppError.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Switch.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/shell/ShellDialog.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/paths/AppPaths.h"

namespace vamsu::app::shell {
namespace {

// Holds the one replacement question for the whole process, handed out by reference so that
// `setCloudStateAsk` can write it and `askState` can read it. Being a local static, it is made on
// first use and starts empty.
std::function<Future<std::optional<CloudState>>(StoreSettings&)>& stateAsk() {
  static std::function<Future<std::optional<CloudState>>(StoreSettings&)> ask;
  return ask;
}

// An empty replacement means the store answers itself.
Future<std::optional<CloudState>> askState(StoreSettings& store) {
  return stateAsk() ? stateAsk()(store) : store.cloudStudyState();
}

// In a demonstration run the switch only changes the setting.
bool sharesStudy() { return !trialRun(); }

// No word at all gives the neutral mark. Any word other than "mac" gets the phone, so "ipad" is
// drawn as a phone although `deviceName` does name it iPad.
AppIcons deviceIcon(const std::optional<QString>& word) {
  if (!word) return AppIcons::merk;
  if (*word == QStringLiteral("mac")) return AppIcons::laptop;
  return AppIcons::phone;
}

// The failure of a step as the user reads it: a storage error's own text,
// anything else the generic one.
QString failureText(std::exception_ptr failure) {
  // Rethrowing is the way to get at the type inside an exception_ptr. The pointer must not be
  // null, which is why callers test it before they come here.
  try {
    std::rethrow_exception(failure);
  } catch (const AppError& error) {
    return error.text();
  } catch (...) {
    return errors::generic();
  }
}

QWidget* line(AppIcons icon, const QString& text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // Aligned to the top, so that the icon stays beside the first line when the text wraps.
  layout->addWidget(new AppIcon(icon, 20, row), 0, Qt::AlignTop);
  layout->addWidget(new KitLabel(text, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 0, row), 1);
  return row;
}

QString switchTitle() {
  return tr4("Synchroniseren via de cloudmap", "Sync via the cloud folder", "Synchroniser via le dossier cloud",
             "Über den Cloud-Ordner synchronisieren");
}

// Asked when the cloud folder holds no study yet, so there is nothing to choose between. Continue
// answers false, which `joinCloudStudy` gets in the same sense as in `showCloudChoice`: keep this
// device's study. Cancel gives no value.
Future<std::optional<bool>> moveDialog(QWidget* context) {
  DialogSpec spec;
  spec.name = QStringLiteral("icloud-verhuis");
  spec.title = tr4("Je bezigheden gaan naar de cloudmap", "Your activities go to the cloud folder",
                   "Vos activités vont dans le dossier cloud", "Deine Aktivitäten kommen in den Cloud-Ordner");
  spec.text = tr4(
      "De bezigheden en focustijd van dit toestel komen in de cloudmap. Zet je het daarna aan op je andere "
      "toestellen, dan kies je daar welke je houdt.",
      "This device’s activities and focus time go to the cloud folder. When you then turn it on on your other "
      "devices, you choose there which ones to keep.",
      "Les activités et le temps de concentration de cet appareil vont dans le dossier cloud. Quand vous "
      "l’activez ensuite sur vos autres appareils, vous y choisissez lesquels garder.",
      "Die Aktivitäten und Fokuszeit dieses Geräts kommen in den Cloud-Ordner. Schaltest du es danach auf "
      "deinen anderen Geräten ein, wählst du dort, welche du behältst.");
  spec.buttons = {{tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"), QStringLiteral("icloud-annuleer"),
                   &AppColors::textSecondary, std::any()},
                  {tr4("Doorgaan", "Continue", "Continuer", "Weiter"), QStringLiteral("icloud-door"),
                   &AppColors::button, std::any(false)}};
  return showDialog(context, spec).then([](const std::any& answer) -> std::optional<bool> {
    // The pointer form of any_cast gives null instead of throwing when the answer is empty, so a
    // cancelled dialog falls through to nullopt.
    if (const bool* keep = std::any_cast<bool>(&answer)) return *keep;
    return std::nullopt;
  });
}

void infoDialog(QWidget* context) {
  DialogSpec spec;
  spec.name = QStringLiteral("icloud-info");
  spec.title = tr4("Ook op je andere toestellen", "On your other devices too", "Aussi sur vos autres appareils",
                   "Auch auf deinen anderen Geräten");
  spec.text = tr4(
      "Zet Synchroniseren via de cloudmap ook aan in TIRLU op je iPhone, iPad en computer. Pas dan zien ze elkaar.",
      "Also turn on Sync via the cloud folder in TIRLU on your iPhone, iPad and computer. Only then can they see "
      "each other.",
      "Activez aussi Synchroniser via le dossier cloud dans TIRLU sur votre iPhone, iPad et ordinateur. Ce n’est "
      "qu’alors qu’ils se voient.",
      "Schalte „Über den Cloud-Ordner synchronisieren“ auch in TIRLU auf deinem iPhone, iPad und Computer ein. "
      "Erst dann sehen sie sich gegenseitig.");
  spec.buttons = {{tr4("Klaar", "Done", "OK", "Fertig"), QStringLiteral("icloud-klaar"), &AppColors::button,
                   std::any(true)}};
  // Nothing waits for the answer: by now the setting has been stored and the dialog only informs.
  showDialog(context, spec);
}

QString fetchingText(const std::optional<QString>& device) {
  // Without a known sending device the sentence has no name to fill in, so the general text is
  // used.
  if (!device) return errors::stillFetching();
  const QString name = deviceName(*device);
  return tr4("Je bezigheden van je %1 komen nog binnen in de cloudmap. Dat kan een minuutje duren: probeer het zo "
             "opnieuw.",
             "Your activities from your %1 are still arriving in the cloud folder. This can take a minute: try "
             "again shortly.",
             "Vos activités depuis votre %1 arrivent encore dans le dossier cloud. Cela peut prendre une minute : "
             "réessayez dans un instant.",
             "Deine Aktivitäten von deinem %1 kommen noch im Cloud-Ordner an. Das kann eine Minute dauern: "
             "Versuche es gleich noch einmal.")
      .arg(name);
}

}  // namespace

QString deviceName(const QString& word) {
  // The result is put into sentences and labels at %1, so it has to be a bare noun without an
  // article. An unknown word ends up as iPhone; a new kind of device needs a branch here and in
  // `deviceIcon`.
  if (word == QStringLiteral("mac")) return tr4("computer", "computer", "ordinateur", "Computer");
  if (word == QStringLiteral("ipad")) return QStringLiteral("iPad");
  return QStringLiteral("iPhone");
}

QString cloudSyncTitle() {
  // Each title names the two kinds of device the user is not on: a computer reads "iPhone or
  // iPad", a tablet "iPhone or computer" and everything else "iPad or computer".
  if (ZuveziState::onMac()) {
    return tr4("iPhone of iPad synchroniseren", "Sync iPhone or iPad", "Synchroniser iPhone ou iPad",
               "iPhone oder iPad synchronisieren");
  }
  if (ZuveziState::onPad()) {
    return tr4("iPhone of computer synchroniseren", "Sync iPhone or computer", "Synchroniser iPhone ou ordinateur",
               "iPhone oder Computer synchronisieren");
  }
  return tr4("iPad of computer synchroniseren", "Sync iPad or computer", "Synchroniser iPad ou ordinateur",
             "iPad oder Computer synchronisieren");
}

CloudSyncSheet::CloudSyncSheet(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("icloud-blad"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  auto* devices = new QHBoxLayout;
  devices->addStretch(1);
  for (AppIcons icon : {AppIcons::phone, AppIcons::phone, AppIcons::laptop}) devices->addWidget(new AppIcon(icon, 34, body));
  devices->addStretch(1);
  column->addLayout(devices);
  column->addWidget(line(AppIcons::expand,
                         tr4("Zet dit aan op je iPhone, iPad en computer. Tik je op één toestel in, dan gaan de andere "
                             "mee op slot, met dezelfde timer.",
                             "Turn this on on your iPhone, iPad and computer. Touch in on one device and the others "
                             "lock too, with the same timer.",
                             "Activez ceci sur votre iPhone, iPad et ordinateur. Badgez sur un appareil et les autres "
                             "se verrouillent aussi, avec le même minuteur.",
                             "Schalte das auf deinem iPhone, iPad und Computer ein. Tippst du auf einem Gerät an, "
                             "werden die anderen mitgesperrt, mit demselben Timer."),
                         body));
  // Left out in a demonstration run, where the switch does not join a study and this promise would
  // not hold.
  if (sharesStudy()) {
    column->addWidget(line(AppIcons::merk,
                           tr4("Je bezigheden en je focustijd zijn op al je toestellen gelijk.",
                               "Your activities and focus time are the same on all your devices.",
                               "Vos activités et votre temps de concentration sont identiques sur tous vos appareils.",
                               "Deine Aktivitäten und deine Fokuszeit sind auf allen deinen Geräten gleich."),
                           body));
  }
  column->addWidget(line(AppIcons::lock,
                         tr4("Uittikken doe je op het toestel waar je intikte. Je focustijd telt één keer.",
                             "You touch out on the device where you touched in. Your focus time counts once.",
                             "Vous badgez pour sortir sur l’appareil où vous êtes entré. Votre temps de concentration "
                             "compte une fois.",
                             "Abtippen tust du auf dem Gerät, auf dem du angetippt hast. Deine Fokuszeit zählt einmal."),
                         body));
  column->addWidget(line(AppIcons::tikpunt,
                         tr4("Het gaat via je eigen cloudmap, op elk toestel met hetzelfde account. Wij zien er niets "
                             "van. Op de computer opent TIRLU dan bij het inloggen.",
                             "It goes through your own cloud folder, with the same account on every device. We see "
                             "none of it. On a computer, TIRLU then opens at login.",
                             "Cela passe par votre propre dossier cloud, avec le même compte sur chaque appareil. Nous "
                             "n’en voyons rien. Sur ordinateur, TIRLU s’ouvre alors à la connexion.",
                             "Es läuft über deinen eigenen Cloud-Ordner, mit demselben Konto auf jedem Gerät. Wir "
                             "sehen nichts davon. Auf dem Computer öffnet sich TIRLU dann beim Anmelden."),
                         body));
  // Starts without text; `fill` gives it its sentence and decides whether it is shown. The style
  // is a function of the widget, so the colour comes from the theme that applies there.
  followLine_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).body().withColor(ThemeX::c(w).warn); },
                             0, body);
  followLine_->setObjectName(QStringLiteral("icloud-volg"));
  column->addWidget(followLine_);
  // The background refresh line stays empty here: no answer ever comes.
  auto* row = new SwitchRow(switchTitle(), false, [this](bool on) { toggle(on); }, body);
  row->setObjectName(QStringLiteral("icloud-rij"));
  // The sheet keeps the control inside the row, not the row itself, because `fill` sets its
  // position and whether it can be used.
  switch_ = row->control();
  switch_->setObjectName(QStringLiteral("icloud"));
  column->addWidget(row);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new SheetFrame(SheetFrame::Settings{cloudSyncTitle(), {body}}, this));
  StoreScope::follow(this, {&StoreSettings::settingsChanged, &FocusControl::focusChanged}, [this] { fill(); });
  // The row was built in the off position, so the stored setting has to be put in before the sheet
  // is seen.
  fill();
}

void CloudSyncSheet::fill() {
  const LockBridge* bridge = StoreScope::find<LockBridge>(this);
  // Without a lock bridge in scope the sheet stays as it was built: switch off.
  if (!bridge) return;
  const StoreSettings& settings = StoreScope::read<StoreSettings>(this);
  const std::optional<ZuveziState>& lock = bridge->lockState();
  // Empty in two cases: there is no lock state, or there is one that follows no other device.
  const std::optional<QString> follow = lock ? lock->followDevice : std::nullopt;
  if (follow) {
    const QString name = deviceName(*follow);
    // The field is a plain QWidget pointer; the cast holds because the constructor is the one
    // place that sets it, and it puts a KitLabel there.
    static_cast<KitLabel*>(followLine_)
        ->setText(tr4("Ingetikt op je %1: na het uittikken kun je dit weer aanpassen.",
                      "Touched in on your %1: you can change this after touching out.",
                      "Badgé sur votre %1 : vous pourrez modifier ceci après être sorti.",
                      "Auf deinem %1 angetippt: Nach dem Abtippen kannst du das wieder ändern.")
                      .arg(name));
  }
  // When the lock no longer follows a device the old sentence is only hidden, not cleared; the
  // next one overwrites it.
  followLine_->setVisible(bool(follow));
  // Left alone during a flip, because settings that change between two steps would throw the
  // switch back under the user's finger. Otherwise on takes both flags: with cloudSync true and
  // cloudStudy false it shows off, except in a demonstration run, where cloudSync alone counts.
  if (!busy_) switch_->setOn(settings.cloudSync() && (settings.cloudStudy() || !sharesStudy()));
  // Locked while this device follows a touch-in made elsewhere, as the line above the switch
  // explains, and during a flip.
  switch_->setEnabled(!follow && !busy_);
}

void CloudSyncSheet::finish() {
  // Cleared before `fill`, which skips the position of the switch and keeps it disabled as long as
  // this is set.
  busy_ = false;
  fill();
}

void CloudSyncSheet::toggle(bool on) {
  // The control is only disabled at the next `fill`, so this flag is what keeps a second flip from
  // starting a second chain until then.
  if (busy_) return;
  busy_ = true;
  // The store outlives the sheet but not the root: each step is bound to
  // what it touches, the sheet (its dialogs, its switch) or the store's
  // settings (whose tables go with them), and is dropped once that is gone.
  StoreSettings& store = StoreScope::read<StoreSettings>(this);
  StudyTables& tables = StoreScope::read<StudyTables>(this);
  // Every path below has to come to `end`, directly or through `fail`; one that did not would
  // leave `busy_` set and the switch stuck.
  auto end = bound(this, [this] { finish(); });
  // Every failure ends the flip with the switch as the store says; none may
  // leave this handler.
  auto fail = [&tables, end](std::exception_ptr failure) mutable {
    // The message goes to the tables and not to the sheet, so it is not lost when the sheet has
    // been closed in the meantime.
    tables.setError(failureText(failure));
    end();
  };
  // Last step of turning on, after the join where there is one. The explanation opens on success
  // only, and `end` does not wait for it to be closed.
  auto switchOn = [this, &store, fail, end]() mutable {
    // Bound to the sheet separately, because the listener below hangs on the store and may still
    // run after the sheet is gone.
    auto inform = bound(this, [this] { infoDialog(this); });
    store.setCloudSync(true).listen(&store, [inform, fail, end](const Done*, std::exception_ptr failure) mutable {
      if (failure) return fail(failure);
      inform();
      end();
    });
  };
  // Turning off goes in the opposite order: leave the shared study, then clear the setting. If
  // leaving fails, `switchOff` is not reached, the setting stays as it was and `end` shows that
  // again.
  if (!on) {
    auto switchOff = [&store, fail, end]() mutable {
      store.setCloudSync(false).listen(&store, [fail, end](const Done*, std::exception_ptr failure) mutable {
        if (failure) return fail(failure);
        end();
      });
    };
    if (!sharesStudy()) return switchOff();
    store.leaveCloudStudy().listen(&store, [fail, switchOff](const Done*, std::exception_ptr failure) mutable {
      if (failure) return fail(failure);
      switchOff();
    });
    return;
  }
  // A demonstration run skips the folder's state, the choice and the join, and goes straight to
  // the setting.
  if (!sharesStudy()) return switchOn();
  // Bound to the sheet and not to the store, because the answer opens dialogs on the sheet. When
  // the sheet closes before the answer comes, nothing is joined.
  askState(store).listen(this, [this, &store, &tables, fail, end, switchOn](const std::optional<CloudState>* found,
                                                                            std::exception_ptr failure) mutable {
    if (failure) return fail(failure);
    // `found` points to the result, which is itself optional: the pointer is read once a failure
    // is ruled out, and an empty optional means there is no cloud folder to use.
    if (!*found) {
      tables.setError(errors::cloudOff(AppPaths::cloudContainer()));
      return end();
    }
    // Tested before `exists`: while the other device's study is still arriving, the user must not
    // be asked to choose between copies.
    if ((*found)->fetching) {
      tables.setError(fetchingText((*found)->device));
      return end();
    }
    // Both dialogs answer in the same terms: no value for cancel, true for the shared copy, false
    // for this device's. The move dialog can only give the last of these as its yes.
    const Future<std::optional<bool>> asked =
        (*found)->exists ? showCloudChoice(this, (*found)->device) : moveDialog(this);
    // Bound to the store from here on, and without `this`: once the user has answered, the join
    // and the setting are carried through even when the sheet is closed.
    asked.listen(&store, [&store, fail, end, switchOn](const std::optional<bool>* answer,
                                                       std::exception_ptr failure) mutable {
      if (failure) return fail(failure);
      // This tests the optional, not the bool in it. An answer of false is a real choice, this
      // device's study, and has to go on to the join; only a cancelled dialog ends here.
      if (!*answer) return end();
      store.joinCloudStudy(**answer).listen(&store, [fail, switchOn](const Done*, std::exception_ptr failure) mutable {
        if (failure) return fail(failure);
        switchOn();
      });
    });
  });
}

// Stays in force for all later flips in the process until it is set again; setting an empty
// function gives the question back to the store.
void setCloudStateAsk(std::function<Future<std::optional<CloudState>>(StoreSettings&)> ask) {
  stateAsk() = std::move(ask);
}

void openCloudSheet(QWidget* context) {
  showSheet(context, [](QWidget* parent) { return new CloudSyncSheet(parent); });
}

Future<std::optional<bool>> showCloudChoice(QWidget* context, const std::optional<QString>& sharedDevice,
                                            const QString& thisDevice) {
  // The choice as it stands, shared by the option rows and the final answer because both are used
  // after this function has returned. It starts on the shared copy, except on an "iphone", where
  // this device's own study is preselected.
  auto keep = std::make_shared<bool>(thisDevice != QStringLiteral("iphone"));
  DialogSpec spec;
  spec.name = QStringLiteral("icloud-keuze");
  spec.title = tr4("Welke bezigheden houd je?", "Which activities do you keep?", "Quelles activités garder ?",
                   "Welche Aktivitäten behältst du?");
  if (sharedDevice) {
    spec.text = tr4("Je bezigheden en focustijd staan al in de cloudmap, van je %1. Kies welke je op al je toestellen "
                    "houdt.",
                    "Your activities and focus time are already in the cloud folder, from your %1. Choose which ones "
                    "to keep on all your devices.",
                    "Vos activités et votre temps de concentration sont déjà dans le dossier cloud, depuis votre %1. "
                    "Choisissez lesquels garder sur tous vos appareils.",
                    "Deine Aktivitäten und Fokuszeit sind schon im Cloud-Ordner, von deinem %1. Wähle, welche du auf "
                    "allen Geräten behältst.")
                    .arg(deviceName(*sharedDevice));
  } else {
    spec.text = tr4("Er staan al bezigheden en focustijd in de cloudmap. Kies welke je op al je toestellen houdt.",
                    "There are already activities and focus time in the cloud folder. Choose which ones to keep on "
                    "all your devices.",
                    "Il y a déjà des activités et du temps de concentration dans le dossier cloud. Choisissez lesquels "
                    "garder sur tous vos appareils.",
                    "Im Cloud-Ordner sind schon Aktivitäten und Fokuszeit. Wähle, welche du auf allen Geräten "
                    "behältst.");
  }
  // With a known device the label reads like "iPad · in the cloud folder"; without one it speaks
  // of the folder's contents only.
  const QString sharedLabel =
      sharedDevice ? deviceName(*sharedDevice) +
                         tr4(" · staat in de cloudmap", " · in the cloud folder", " · dans le dossier cloud",
                             " · im Cloud-Ordner")
                   : tr4("Wat in de cloudmap staat", "What’s in the cloud folder", "Ce qui est dans le dossier cloud",
                         "Was im Cloud-Ordner ist");
  const QString name = deviceName(thisDevice);
  const QString hereLabel = tr4("Deze %1", "This %1", "Cet appareil (%1)", "Dieses Gerät (%1)").arg(name);
  spec.body = [keep, sharedDevice, thisDevice, sharedLabel, hereLabel](QWidget* parent) -> QWidget* {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    std::vector<std::pair<Pressable*, bool>> options;
    auto marks = std::make_shared<std::vector<std::pair<KitLabel*, bool>>>();
    // Sets both circles anew from `keep`, so exactly one is filled: with `keep` true the shared
    // row gets ● and the row for this device ○.
    const auto refresh = [keep, marks] {
      for (auto& [mark, value] : *marks) mark->setText(value == *keep ? QStringLiteral("●") : QStringLiteral("○"));
    };
    // The bool is the value a row stands for, in the terms of the answer: true first for the
    // shared copy, then false for this device's.
    for (const auto& [value, label, icon] :
         {std::tuple{true, sharedLabel, deviceIcon(sharedDevice)}, std::tuple{false, hereLabel, deviceIcon(thisDevice)}}) {
      auto* row = new QWidget;
      auto* r = new QHBoxLayout(row);
      r->setContentsMargins(4, 8, 4, 8);
      r->setSpacing(10);
      auto* mark = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).body(); }, 1, row);
      marks->emplace_back(mark, value);
      r->addWidget(mark);
      r->addWidget(new AppIcon(icon, 20, row));
      auto* text = new KitLabel(label, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 1, row);
      text->setRowLines();
      r->addWidget(text, 1);
      // Written as `value = value` because a structured binding cannot be captured by its plain
      // name in C++17. The choice is stored before the circles are redrawn, since they read it.
      auto* press = new Pressable(row, [keep, value = value, refresh] { *keep = value; refresh(); }, box);
      press->setObjectName(value ? QStringLiteral("icloud-houd-wolk") : QStringLiteral("icloud-houd-hier"));
      KitAccess::mark(press, KitAccess::Role::CheckBox, label);
      column->addWidget(press);
    }
    // The circles are made without text, and both have to be in `marks` before the first round can
    // fill them.
    refresh();
    column->addWidget(new KitLabel(
        tr4("Wat je niet kiest, wordt vervangen. Het blijft als reservekopie op dit toestel staan.",
            "What you don’t choose is replaced. It stays as a backup on this device.",
            "Ce que vous ne choisissez pas est remplacé. Une copie de secours reste sur cet appareil.",
            "Was du nicht wählst, wird ersetzt. Es bleibt als Sicherungskopie auf diesem Gerät."),
        [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).warn); }, 0, box));
    return box;
  };
  // The buttons only tell stopping from going on: cancel carries an empty answer, and of the word
  // that Continue carries only its presence counts.
  spec.buttons = {{tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"), QStringLiteral("icloud-annuleer"),
                   &AppColors::textSecondary, std::any()},
                  {tr4("Doorgaan", "Continue", "Continuer", "Weiter"), QStringLiteral("icloud-door"),
                   &AppColors::button, std::any(QStringLiteral("door"))}};
  return showDialog(context, spec).then([keep](const std::any& answer) -> std::optional<bool> {
    // The choice is read when the dialog closes, so it is the last row pressed, or the preselected
    // one when none was.
    if (!answer.has_value()) return std::nullopt;
    return *keep;
  });
}

}  // namespace vamsu::app::shell
