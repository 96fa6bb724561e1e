#include "app/ui/root/VamsuApp.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/device/MenuBarLook.h"
#include "app/data/device/MenuBarMenu.h"
#include "app/data/sync/LiveFocusSync.h"
#include "app/data/update/AppUpdate.h"
#include "app/core/AppDevice.h"
#include "app/ui/support/AppUpdateView.h"
#include "app/ui/menubar/MenuBarFeed.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/dnd/DndSync.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/data/store/postbus/PostbusSync.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/lifecycle/AppLifecycle.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/root/Screenshot.h"
#include "app/ui/screens/touch/TikControl.h"
#include "app/ui/dnd/DesktopDndLauncher.h"
#include "app/ui/parent/ParentScreens.h"
#include "app/ui/parent/ParentTouch.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/Shell.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/SheetFrame.h"

namespace vamsu::app {
namespace {

// The menu bar's edit commands apply while a field that takes text has the
// keyboard focus.
bool hasTextFocus() {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                   qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus));
}

// The menu bar's edit words on the field that has the keyboard focus.
void editFocusedText(const QString& word) {
  QWidget* focus = QApplication::focusWidget();
  QLineEdit* line = qobject_cast<QLineEdit*>(focus);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) line = spin->findChild<QLineEdit*>();
  auto run = [&word](auto* field) {
    if (word == QStringLiteral("herstel")) field->undo();
    else if (word == QStringLiteral("opnieuw")) field->redo();
    else if (word == QStringLiteral("knip")) field->cut();
    else if (word == QStringLiteral("kopieer")) field->copy();
    else if (word == QStringLiteral("plak")) field->paste();
    else if (word == QStringLiteral("alles")) field->selectAll();
  };
  if (line) {
    run(line);
  } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
    run(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    run(plain);
  }
}

}  // namespace

VamsuApp::VamsuApp(std::shared_ptr<LocalBackend> backend, FileMemory& memory, std::optional<ZuveziTap> tap,
                   std::unique_ptr<ThemeSetting> look, QWidget* parent, RootServices services)
    : AppContainer(std::move(look), parent, services.languages, *services.clock, *services.timers),
      backend_(std::move(backend)),
      memory_(memory),
      tap_(std::move(tap)),
      services_(std::move(services)) {
  setObjectName(QStringLiteral("vamsuApp"));
  installScreenMakers();
  // The appearance setting was made current by the container. Nothing
  // links the app to a camera island on this platform.

  // Nobody signs out on this platform: the root creates the store and
  // starts loading at once.
  store_ = std::make_unique<AppStore>(*backend_, memory_, *services_.clock, *services_.timers);
  scope_ = new StoreScope(*store_, this);
  snackBars_ = new SnackBarHost(shotBoundary(), *services_.timers);
  store_->loadAll();

  connect(store_.get(), &StudyTables::errorChanged, this, &VamsuApp::showError);
  connect(store_.get(), &StudyTables::removedChanged, this, &VamsuApp::showRemoved);
  store_->watchDays();

  lifecycle_ = std::make_unique<AppLifecycle>(this, *services_.sleep, *services_.clock, *services_.timers);
  connect(lifecycle_.get(), &AppLifecycle::resumed, this, &VamsuApp::wake);
  connect(lifecycle_.get(), &AppLifecycle::shown, this, &VamsuApp::wake);
  // The store's own hook: the do-not-disturb sync and a fresh lock state.
  LockBridge& lock = store_->lockBridge();
  connect(lifecycle_.get(), &AppLifecycle::resumed, &lock, &LockBridge::appResumed);
  connect(lifecycle_.get(), &AppLifecycle::hidden, &lock, &LockBridge::appHidden);
  // The mailbox client, in a build that gives the store one.
  if (PostbusSync* postbus = store_->postbus()) {
    connect(lifecycle_.get(), &AppLifecycle::shown, postbus, &PostbusSync::appShown);
    connect(lifecycle_.get(), &AppLifecycle::hidden, postbus, &PostbusSync::appHidden);
  }
  // Whatever changed, the lock core follows the session that leads elsewhere.
  OtherDevices& devices = store_->devices();
  connect(&store_->focus(), &FocusControl::focusChanged, this, [&devices] { devices.syncFollow(); });
  connect(&store_->settings(), &StoreSettings::settingsChanged, this, [&devices] { devices.syncFollow(); });
  connect(&store_->ticker(), &FocusTicker::tickChanged, this, [&devices] { devices.syncFollow(); });

  // The update check answers the overview's card; it looks only outside
  // tests, demonstration and screenshot runs, at start and on every
  // return. Where it never looks, its card would never show: none is given.
  update_ = new AppUpdate(memory_, *services_.clock, *services_.timers, QUrl(siteRoot()), this);
  if (updateLooks()) {
    updateView_ = new AppUpdateView(*update_, this);
    UpdateCard::setUpdateCheck(updateView_);
  }
  checkUpdate();
  // The assistant link step shows only when a demonstration asks for it.
  if (startSheet() == QStringLiteral("koppel")) store_->settings().showAiStepTrial();

  if (auto path = shotPath()) {
    shoot(shotBoundary(), *services_.timers, shotWait(), shotScale(),
          [path = *path](const QByteArray& png) { saveShot(path, png); });
  } else {
    attachMenuBar();
  }

  // The other devices' sessions are shared while the study is loaded and
  // the cloud sync is on.
  liveFocusWatch_ << connect(store_.get(), &StudyTables::loadedChanged, this, &VamsuApp::followLiveFocus)
                  << connect(&store_->settings(), &StoreSettings::settingsChanged, this, &VamsuApp::followLiveFocus);
  followLiveFocus();
  setMacLockInUse(MacSlot::active());
  followParentMode();
  if (DndSync* dnd = store_->dndSync()) dnd->setLauncher(desktopDndLauncher(this));

  // No reminders feed, no home-screen feed of the week's goal and no tree
  // picture feeds are made: this platform has no surface for them.

  // The touch that launched the app is kept; the home page is shown alone.
  // A test touch at the launch answers the setup's touchpoint question,
  // which takes it from the touch moment.
  if (tap_ && (tap_->outcome == QStringLiteral("koppelen") || tap_->outcome == QStringLiteral("proeftik")) &&
      TikMoment::take(*tap_, services_.clock->nowMillis())) {
    TikMoment::keepProbe(tap_->outcome);
  }
  // The page is built at the desktop's text scale when it is known already.
  followTextScale(services_.textScale);
  buildPage();
  // Any other launch touch shows over the first page.
  if (tap_ && tap_->outcome != QStringLiteral("koppelen") && tap_->outcome != QStringLiteral("proeftik")) {
    const ZuveziTap tap = *tap_;
    QMetaObject::invokeMethod(this, [this, tap] {
      if (auto* home = findChild<Home*>()) touch::TikControl::the().launch(home, tap);
    }, Qt::QueuedConnection);
  }
}

VamsuApp::~VamsuApp() {
  // Screens first, while the store they read is still there.
  dropPage();
  lifecycle_->dispose();
  if (menuBarFeed_) menuBarFeed_->detach();
  if (menuBar_) menuBar_->detach();
  if (menuBarMenu_) menuBarMenu_->detach();
  if (liveFocus_) liveFocus_->detach();
  if (updateView_ && UpdateCard::updateCheck() == updateView_) UpdateCard::setUpdateCheck(nullptr);
  update_->dispose();
  parentTouch_.reset();
  snackBars_->removeAll();
  store_->dispose();
}

// Parent mode closes the settings when the app goes out of sight, mails its
// strikes at start, after each change and whenever the app comes back, and
// tells the lock core whether strikes are mailed.
void VamsuApp::followParentMode() {
  ParentMode& parent = store_->parentMode();
  parentTouch_ = std::make_unique<ParentTouch>(parent);
  const auto send = [&parent] { parent.sendStrikes(currentLocalizations().localeName()); };
  connect(lifecycle_.get(), &AppLifecycle::hidden, &parent, &ParentMode::lock);
  // Leaving the settings closes them too; while a code holds them they
  // show the locked panel.
  const QPointer<ParentMode> model(&parent);
  shell::setParentModeLock([model] {
    if (model) model->lock();
  });
  shell::SettingsLinks links = shell::settingsLinks();
  links.parentCodeSet = [model] { return model && model->codeSet(); };
  links.parentUnlocked = [model] { return model && model->unlocked(); };
  links.parentLocked = [](QWidget* parent) -> QWidget* { return new ParentLocked(parent); };
  links.parentModeTapped = [](QWidget* context) { parentModeTapped(context); };
  shell::setSettingsLinks(std::move(links));
  connect(lifecycle_.get(), &AppLifecycle::resumed, &parent, send);
  connect(lifecycle_.get(), &AppLifecycle::shown, &parent, send);
  parentMails_ = parent.mailsStrikes();
  Zuvezi::setParentMode(parentMails_);
  connect(&parent, &ParentMode::changed, this, [this, &parent, send] {
    if (parent.mailsStrikes() != parentMails_) {
      parentMails_ = parent.mailsStrikes();
      Zuvezi::setParentMode(parentMails_);
    }
    send();
  });
  send();
}

void VamsuApp::attachMenuBar() {
  if (menuBar_) return;
  menuBar_ = new MenuBarLook(look(), this);
  menuBar_->attach();
  menuBarMenu_ = new MenuBarMenu([] { return hasTextFocus(); }, {}, this);
  connect(qApp, &QApplication::focusChanged, menuBarMenu_, &MenuBarMenu::push);
  menuBarMenu_->attach();
  menuBarFeed_ = new MenuBarFeed(store_->focus(), store_->choice(), store_->lengths(), store_->ticker(), look(),
                                 menuBarMenu_, editFocusedText, platformBrightness, {}, this);
  menuBarFeed_->attach();
}

void VamsuApp::followLiveFocus() {
  const bool wanted = store_->loaded() && store_->settings().cloudSync();
  if (!liveFocus_ && wanted) {
    auto files = cloudFocusFiles(*services_.clock, *services_.timers);
    if (!files) {
      stopWatchingLiveFocus();
      return;
    }
    liveFocus_ = new LiveFocusSync(store_->focus(), store_->devices(), *services_.clock, *services_.timers,
                                   std::move(files), this);
    liveFocus_->attach();
  } else if (liveFocus_ && !wanted) {
    // Not started again in this run.
    liveFocus_->detach();
    stopWatchingLiveFocus();
  }
}

bool VamsuApp::updateLooks() { return !underTest() && !trialRun() && !shotPath(); }

void VamsuApp::checkUpdate() {
  if (updateLooks()) update_->check();
}

void VamsuApp::stopWatchingLiveFocus() {
  for (const auto& c : liveFocusWatch_) disconnect(c);
  liveFocusWatch_.clear();
}

QWidget* VamsuApp::makePage(QWidget* parent) { return new Home(parent, *services_.timers); }

void VamsuApp::wake() {
  // Records read before the app was away are no ground for a follow
  // decision; coming back may also be on another day than the screens show.
  store_->devices().othersStale();
  if (liveFocus_) liveFocus_->refresh();
  checkUpdate();
  store_->checkDay();
}

void VamsuApp::showError() {
  const std::optional<QString> text = store_->error();
  if (!text) return;
  store_->setError(std::nullopt);
  // The sheet the user looks at takes the text in its error line; only
  // without one does it become a snack bar.
  if (SheetFrame::showError(*text)) return;
  snackBars_->removeAll();
  snackBars_->show(*text, kErrorShown);
}

void VamsuApp::showRemoved() {
  const std::optional<Removed> record = store_->removed();
  if (!record) return;
  snackBars_->removeAll();
  // The same two words in every language.
  snackBars_->show(QStringLiteral("Verwijderd"), kRemovalShown,
                   SnackBar::Action{QStringLiteral("Herstel"), bound(store_.get(), [this, record = *record] {
                                                      store_->editor().restore(record);
                                                    })});
}

}  // namespace vamsu::app
