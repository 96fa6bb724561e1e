#include <QApplication>
#include <QIcon>
#include <QProcessEnvironment>
#include <QThreadPool>

#include "app/AppEntry.h"
#include "host/MainWindow.h"
#include "host/PhotoMode.h"
#include "host/SingleInstance.h"
#include "host/lock/MacSlot.h"
#include "platform/browser/HostManifests.h"
#include "platform/browser/NativeHostLink.h"
#include "platform/channels/Messenger.h"
#include "platform/memory/HeapTuning.h"
#include "platform/motion/ReducedMotion.h"
#include "platform/paths/AppPaths.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"

#ifndef TIRLU_BUNDLE_ID
#error "TIRLU_BUNDLE_ID comes from the build"
#endif

int main(int argc, char** argv) {
  vamsu::tuneHeaps();
  // A screenshot run draws off screen: it must not need a display.
  if (qEnvironmentVariableIsSet("VAMSU_FOTO") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The zone is read once per run, as the focus clock reads it. Without TZ
  // the C library looks at /etc/localtime again on every local-time
  // conversion Qt makes, and a study of some years holds a hundred thousand
  // moments: that alone took about half a second of every start.
  if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TIRLU"));
  QApplication::setApplicationDisplayName(QStringLiteral("TIRLU"));
  // The desktop entry and the installed icon bear this name.
  QApplication::setDesktopFileName(QStringLiteral(TIRLU_BUNDLE_ID));
  QApplication::setWindowIcon(vamsu::app::appIcon());
  // The process outlives its window: the lock and the menu bar item go on.
  QApplication::setQuitOnLastWindowClosed(false);

  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  using namespace vamsu;

  host::SingleInstance instance(AppPaths::dataFolder());
  if (!host::photoMode(env) && !instance.becomePrimary()) return 0;
  platform::DesktopMotion::readAhead();
  // The browsers learn where the host is, and the link waits for their hosts
  // from the start, so a locked site is caught as soon as the lock begins:
  // the lock's sweep asks the browser in front through it. A screenshot run
  // leaves the user's browsers alone.
  if (!host::photoMode(env)) {
    // What an older version made open to others is closed now, not at its
    // first write; a screenshot run only reads.
    QThreadPool::globalInstance()->start([] { AppPaths::closeToOthers(); });
    QThreadPool::globalInstance()->start([] { (void)browser::HostManifests::writeForThisUser(); });
    host::MacSlot::shared().blankSitesWith(browser::NativeHostLink::shared());
  }

  PreferenceStore standard(AppPaths::standardPreferencesFile());
  auto secrets = SecretStore::create();
  host::HostServices services{Messenger::current(), standard, *secrets, TIRLU_BUNDLE_ID};
  // The desktop's text size is asked for before the window is made: the
  // menus and the pages take the same scale, and its answer is on its way
  // while the first frame is drawn.
  services.textScale = app::pagesTextScale();
  host::MainWindow window(std::move(services), env);
  QObject::connect(&instance, &host::SingleInstance::reopenRequested, &window,
                   &host::MainWindow::bringForward);

  window.show();
  app::runApp(window.contentView());
  return QApplication::exec();
}
