#include "app/ui/root/VamsuApp.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/device/MenuBarLook.h"
#include "app/data/device/MenuBarMenu.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/postbus/PostbusSync.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/lifecycle/AppLifecycle.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/ScreenMakers.h"
#include "app/ui/root/Screenshot.h"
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
  connect(&store_->focus(), &FocusControl::tickChanged, this, [&devices] { devices.syncFollow(); });

  // No update check runs. The assistant link step shows only when a
  // demonstration asks for it.
  if (startSheet() == QStringLiteral("koppel")) store_->settings().showAiStepTrial();

  if (auto path = shotPath()) {
    shoot(shotBoundary(), *services_.timers, shotWait(), shotScale(),
          [path = *path](const QByteArray& png) { saveShot(path, png); });
  } else {
    attachMenuBar();
  }

  // No live-focus follower reads the other devices' records yet, and no
  // parent mode is sent to the lock core.
  setMacLockInUse(MacSlot::active());

  // No reminders feed, no home-screen feed of the week's goal and no tree
  // picture feeds are made: this platform has no surface for them.

  // The touch that launched the app is kept; the home page is shown alone.
  // A test touch at the launch answers the setup's touchpoint question,
  // which takes it from the touch moment.
  if (tap_ && (tap_->outcome == QStringLiteral("koppelen") || tap_->outcome == QStringLiteral("proeftik")) &&
      TikMoment::take(*tap_, services_.clock->nowMillis())) {
    TikMoment::keepProbe(tap_->outcome);
  }
  buildPage();
}

VamsuApp::~VamsuApp() {
  // Screens first, while the store they read is still there.
  dropPage();
  lifecycle_->dispose();
  if (menuBar_) menuBar_->detach();
  if (menuBarMenu_) menuBarMenu_->detach();
  snackBars_->removeAll();
  store_->dispose();
}

void VamsuApp::attachMenuBar() {
  if (menuBar_) return;
  menuBar_ = new MenuBarLook(look(), this);
  menuBar_->attach();
  menuBarMenu_ = new MenuBarMenu([] { return hasTextFocus(); }, {}, this);
  connect(qApp, &QApplication::focusChanged, menuBarMenu_, &MenuBarMenu::push);
  menuBarMenu_->attach();
}

QWidget* VamsuApp::makePage(QWidget* parent) { return new Home(parent, *services_.timers); }

void VamsuApp::wake() {
  // Records read before the app was away are no ground for a follow
  // decision; coming back may also be on another day than the screens show.
  store_->devices().othersStale();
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
