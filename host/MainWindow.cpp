#include "host/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMenuBar>
#include <QUrl>
#include <QScreen>

#include <cmath>

#include "host/Appearance.h"
#include "host/HostTexts.h"
#include "host/MenuFonts.h"
#include "host/OldClaudeKey.h"
#include "host/PhotoMode.h"
#include "platform/channels/ChannelNames.h"
#include "host/camera/MacTikCamera.h"
#include "host/camera/TikRecognition.h"
#include "host/channels/FileChannel.h"
#include "host/channels/LiveFocusChannel.h"
#include "host/cloud/FocusCloud.h"
#include "host/lock/LoginItem.h"
#include "host/lock/MacZuvezi.h"
#include "host/lock/MacSlot.h"
#include "host/menubar/MenuBar.h"
#include "lock/core/ZuveziCore.h"
#include "lock/planning/LockStart.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/camera/FrameSource.h"
#include "platform/desktop/DesktopFileManager.h"
#include "platform/desktop/DesktopServices.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "platform/paths/AppPaths.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/records/RecordStore.h"
#include "platform/time/Clock.h"
#include "platform/time/MonotonicClock.h"
#include "platform/wake/SleepClock.h"

namespace vamsu::host {

MainWindow::MainWindow(HostServices services, const QProcessEnvironment& env, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
  photo_ = photoMode(env);

  // The view App draws into.
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("contentView"));
  content_->setAutoFillBackground(true);
  setCentralWidget(content_);

  // Follow the system's look, with the user's stored choice on top, so the
  // first frame already has the right background.
  storedLook_ = storedLook(env);
  showLook(this, storedLook_);
  followAppearance();

  setWindowTitle(QStringLiteral("TIRLU"));
  setMinimumSize(kMinWidth, kMinHeight);
  if (!photo_) buildMenus();
  setContentSize(QSize(kFirstWidth, kFirstHeight));
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  // A screenshot run's window is invisible, ignores the mouse and keeps out
  // of the task bar; a normal window gets its saved frame back.
  if (photo_) {
    if (auto size = photoSize(env)) {
      const QSize content(static_cast<int>(std::lround(size->width())),
                          static_cast<int>(std::lround(size->height())));
      setMinimumSize(0, 0);
      setContentSize(content);
      // Set once more after the window has been placed on screen, which may
      // have squeezed it.
      photoResize_ = services_.timers->start(kPhotoResize, [this, content] {
        photoResize_ = 0;
        setContentSize(content);
      });
    }
    setWindowOpacity(0.0);
    setWindowFlag(Qt::WindowTransparentForInput, true);
    setWindowFlag(Qt::Tool, true);
  } else {
    if (auto saved = services_.standardPreferences.bytesValue(kFrameKey)) {
      restoringFrame_ = true;
      restoreGeometry(*saved);
      restoringFrame_ = false;
    }
  }

  registerChannels(env);
}

void MainWindow::registerChannels(const QProcessEnvironment& env) {
  if (!services_.clock) services_.clock = &Clock::system();
  if (!services_.sleep) services_.sleep = &SleepClock::system();
  if (!services_.monotonic) services_.monotonic = &MonotonicClock::system();

  // The lock first: a session that ran when the process ended gets its
  // shield and its timers back before anything else can ask about it, and
  // its locked apps are hidden at once. Its signals go to the desktop's
  // notification server.
  lock::ZuveziCore& core = services_.lockCore ? *services_.lockCore : lock::sharedCore();
  lock::ZuveziPlanning& planning = services_.lockPlanning ? *services_.lockPlanning : lock::sharedPlanning();
  if (!services_.notifications) services_.notifications = &FreedesktopNotifications::system();
  planning.setNotifications(services_.notifications);
  // The camera touch: the default camera, or the recording VAMSU_CAMERA names.
  camera_ = std::make_unique<MacTikCamera>(MacTikCamera::Services{
      services_.standardPreferences, core, [env] { return camera::defaultFrameSource(env); },
      CameraServices{services_.standardPreferences, *services_.monotonic, *services_.timers,
                     makeVisionRecognition}});
  loginItem_ = std::make_unique<LoginItem>(LoginItem::forThisApp(services_.bundleId));
  lockChannel_ = std::make_unique<MacZuvezi>(MacZuveziServices{core, services_.standardPreferences,
                                                               *services_.notifications, *loginItem_,
                                                               *services_.clock});
  lockChannel_->registerChannel(services_.messenger, planning, &MacSlot::shared(), camera_.get(),
                                &MacSlot::shared());

  // Files and facts about the application.
  if (!services_.files) {
    ownFiles_ = std::make_unique<DesktopFileManager>(
        [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    services_.files = ownFiles_.get();
  }
  registerFileActions(services_.messenger, *services_.files);
  registerAppChannel(services_.messenger);

  OldClaudeKey::wipeOnce(services_.standardPreferences, services_.secrets, env,
                         services_.bundleId);

  // The cloud folder is the user's record database; without a name for it
  // there is none.
  if (!services_.records) {
    const QString cloud = AppPaths::cloudContainer();
    if (!cloud.isEmpty()) {
      ownRecords_ = std::make_unique<FolderRecordStore>(cloud + QStringLiteral("/Records"));
      services_.records = ownRecords_.get();
    }
  }
  cloud_ = std::make_unique<FocusCloud>(services_.records, services_.standardPreferences,
                                        *services_.clock, *services_.timers);
  liveFocus_ = std::make_unique<LiveFocusChannel>(*cloud_, [] { return AppPaths::cloudContainer(); });
  liveFocus_->install(services_.messenger);
  comeBack_ = std::make_unique<ComeBackSignal>(services_.messenger, *services_.sleep,
                                               *services_.timers);

  // The status item, the main menu's commands and the floating panel; a
  // screenshot run has none of them.
  if (!photo_) {
    if (!services_.tray) {
      ownTray_ = makeSystemTray();
      services_.tray = ownTray_.get();
    }
    if (!services_.pin) {
      ownPin_ = makeDesktopPin();
      services_.pin = ownPin_.get();
    }
    if (!services_.attention) {
      ownAttention_ = makeUserAttention();
      services_.attention = ownAttention_.get();
    }
    menuBar_ = std::make_unique<MenuBar>(
        *this, MenuBarServices{services_.messenger, services_.standardPreferences, *services_.tray,
                               *services_.attention, *services_.pin, *services_.timers,
                               trialRun(env), windowTitle()});
    menuBar_->registerMenuBar();
  }
}

MainWindow::~MainWindow() {
  if (photoResize_) services_.timers->cancel(photoResize_);
  if (frameSave_) services_.timers->cancel(frameSave_);
  menuBar_.reset();
  comeBack_.reset();
  if (liveFocus_) services_.messenger.setHandler(channels::kLiveFocus, nullptr);
  services_.messenger.setHandler(channels::kFiles, nullptr);
  services_.messenger.setHandler(channels::kAppInfo, nullptr);
  liveFocus_.reset();
  cloud_.reset();
  lockChannel_.reset();
  camera_.reset();
}

void MainWindow::buildMenus() {
  // Items the menu bar channel drives carry their tag as data; the Edit
  // items carry what they ask App to do.
  const auto tagged = [](QMenu* menu, const QString& title, int tag,
                         QKeySequence keys = QKeySequence()) {
    QAction* action = menu->addAction(title);
    action->setData(tag);
    action->setShortcut(keys);
    return action;
  };
  const auto menu = [this](const QString& title) {
    QMenu* m = menuBar()->addMenu(title);
    // A menu is a window of its own: it takes the window's look only when
    // asked to.
    m->setAttribute(Qt::WA_WindowPropagation);
    return m;
  };

  QMenu* appMenu = menu(QStringLiteral("TIRLU"));
  tagged(appMenu, tr4("Instellingen…", "Settings…", "Réglages…", "Einstellungen …"), 1,
         QKeySequence(Qt::CTRL | Qt::Key_Comma))
      ->setMenuRole(QAction::NoRole);
  tagged(appMenu, QStringLiteral("Open TIRLU"), 4);
  appMenu->addSeparator();
  QAction* quit = appMenu->addAction(
      tr4("Stop TIRLU", "Quit TIRLU", "Quitter TIRLU", "TIRLU beenden"));
  quit->setShortcut(QKeySequence::Quit);
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);

  QMenu* fileMenu = menu(tr4("Bestand", "File", "Fichier", "Datei"));
  tagged(fileMenu, tr4("Nieuwe taak", "New task", "Nouvelle tâche", "Neue Aufgabe"), 11,
         QKeySequence(Qt::CTRL | Qt::Key_N));
  tagged(fileMenu, QStringLiteral("Start"), 2);

  QMenu* editMenu = menu(tr4("Bewerk", "Edit", "Édition", "Bearbeiten"));
  const struct {
    const char* nl; const char* en; const char* fr; const char* de;
    QKeySequence::StandardKey keys;
    const char* argument;
  } edits[] = {
      {"Herstel", "Undo", "Annuler", "Widerrufen", QKeySequence::Undo, "herstel"},
      {"Opnieuw", "Redo", "Rétablir", "Wiederholen", QKeySequence::Redo, "opnieuw"},
      {"Knip", "Cut", "Couper", "Ausschneiden", QKeySequence::Cut, "knip"},
      {"Kopieer", "Copy", "Copier", "Kopieren", QKeySequence::Copy, "kopieer"},
      {"Plak", "Paste", "Coller", "Einsetzen", QKeySequence::Paste, "plak"},
      {"Selecteer alles", "Select All", "Tout sélectionner", "Alles auswählen",
       QKeySequence::SelectAll, "alles"},
  };
  for (const auto& e : edits) {
    if (e.keys == QKeySequence::Cut) editMenu->addSeparator();
    QAction* action = editMenu->addAction(tr4(e.nl, e.en, e.fr, e.de));
    action->setShortcuts(e.keys);
    action->setProperty("bewerk", QString::fromLatin1(e.argument));
  }
  editMenu->addSeparator();
  tagged(editMenu, tr4("Zoek", "Search", "Rechercher", "Suchen"), 10,
         QKeySequence(Qt::CTRL | Qt::Key_F));

  QMenu* viewMenu = menu(tr4("Weergave", "View", "Présentation", "Darstellung"));
  tagged(viewMenu, tr4("Zwevende timer", "Floating timer", "Minuteur flottant", "Schwebender Timer"),
         3)
      ->setCheckable(true);

  // Drawn at the pages' text size, not at Qt's 1.
  new MenuFonts(menuBar(), services_.textScale);
}

void MainWindow::applyLook(const std::optional<QString>& look) {
  storedLook_ = look;
  showLook(this, storedLook_);
  followAppearance();
}

void MainWindow::followAppearance() {
  const Look look = effectiveLook(storedLook_, systemIsDark());
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, backgroundFor(look));
  content_->setPalette(palette);
}

void MainWindow::setContentSize(const QSize& size) {
  const int menuHeight = menuWidget() && menuWidget()->isVisibleTo(this)
                             ? menuWidget()->sizeHint().height()
                             : 0;
  resize(size.width(), size.height() + menuHeight);
}

void MainWindow::bringForward() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  switch (event->type()) {
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::PaletteChange:
      followAppearance();
      break;
    default:
      break;
  }
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  saveFrameSoon();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  saveFrameSoon();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing hides the window; the process and the window stay for the menu
  // bar item, the panel and the lock, and a new launch brings it back.
  saveFrame();
  event->ignore();
  hide();
}

void MainWindow::saveFrameSoon() {
  if (photo_ || restoringFrame_ || !isVisible()) return;
  if (frameSave_) services_.timers->cancel(frameSave_);
  frameSave_ = services_.timers->start(kFrameSave, [this] {
    frameSave_ = 0;
    saveFrame();
  });
}

void MainWindow::saveFrame() {
  if (photo_ || !isVisible()) return;
  services_.standardPreferences.set(kFrameKey, PrefValue(saveGeometry()));
}

}  // namespace vamsu::host
