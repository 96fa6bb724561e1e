#include "host/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

#include <cmath>

#include "host/Appearance.h"
#include "host/HostTexts.h"
#include "host/OldClaudeKey.h"
#include "host/PhotoMode.h"
#include "platform/channels/ChannelNames.h"
#include "host/channels/LiveFocusChannel.h"
#include "lock/core/ZuveziCore.h"
#include "lock/planning/LockStart.h"
#include "platform/paths/AppPaths.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/records/RecordStore.h"
#include "platform/time/Clock.h"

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
  // The lock first: a session that ran when the process ended gets its
  // shield and its timers back before anything else can ask about it. Apps
  // are not hidden nor websites blanked on this platform yet.
  lock::registerLockPlanning(lock::ZuveziCore::shared(), lock::sharedPlanning(), nullptr);

  OldClaudeKey::wipeOnce(services_.standardPreferences, services_.secrets, env,
                         services_.bundleId);

  if (!services_.records) {
    ownRecords_ = std::make_unique<FolderRecordStore>(AppPaths::cloudContainer() +
                                                      QStringLiteral("/Records"));
    services_.records = ownRecords_.get();
  }
  liveFocus_ = std::make_unique<LiveFocusChannel>(*services_.records, Clock::system(),
                                                  [] { return AppPaths::cloudContainer(); });
  liveFocus_->install(services_.messenger);
}

MainWindow::~MainWindow() {
  if (photoResize_) services_.timers->cancel(photoResize_);
  if (frameSave_) services_.timers->cancel(frameSave_);
  if (liveFocus_) services_.messenger.setHandler(channels::kLiveFocus, nullptr);
}

void MainWindow::buildMenus() {
  QMenu* appMenu = menuBar()->addMenu(QStringLiteral("TIRLU"));
  // A menu is a window of its own: it takes the window's look only when
  // asked to.
  appMenu->setAttribute(Qt::WA_WindowPropagation);
  QAction* quit = appMenu->addAction(
      tr4("Stop TIRLU", "Quit TIRLU", "Quitter TIRLU", "TIRLU beenden"));
  quit->setShortcut(QKeySequence::Quit);
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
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
