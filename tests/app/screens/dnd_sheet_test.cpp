#include <QDBusConnection>
#include <QDBusMetaType>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/data/store/dnd/DndSync.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/ui/dnd/DndLinkSheet.h"
#include "app/ui/kit/KitText.h"
#include "platform/desktop/DesktopDnd.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/FakeTime.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::ScreenHarness;

// The notification server of a Plasma desktop, as far as inhibitions go.
class InhibitingServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  Q_PROPERTY(bool Inhibited READ inhibited)

 public:
  bool inhibited() const { return !held.isEmpty(); }
  QSet<uint> held;
  uint next = 1;

 public slots:
  uint Inhibit(const QString&, const QString&, const QVariantMap&) {
    held.insert(next);
    return next++;
  }
  void UnInhibit(uint cookie) { held.remove(cookie); }
};

class Launcher : public DndLauncher {
 public:
  Launcher(QDBusConnection bus, MomentTimers& timers) : desktop(std::move(bus), timers) {}
  Future<bool> run(const QString& command) override {
    Future<bool> taken;
    ++asked;
    desktop.run(command, [this, taken](bool ok) {
      ++answered;
      taken.complete(ok);
    });
    return taken;
  }
  Future<bool> openSettings() override { return Future<bool>::ready(true); }
  DesktopDnd desktop;
  // The commands the app gave, and those the desktop answered.
  int asked = 0;
  int answered = 0;
};

class DndSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.running());
    screen.study(twoCourses());
    screen.start();
  }
  // The sync the store makes outside tests, on the desktop of `launcher`.
  DndLinkSheet* open(DndLauncher& launcher) {
    sync = std::make_unique<DndSync>(screen.memory, screen.store().clock(), screen.store().timers());
    sync->setLauncher(&launcher);
    screen.store().lockBridge().setDndAccess(sync.get());
    openDndLinkSheet(screen.place());
    screen.settle();
    return topSheet<DndLinkSheet>(screen);
  }
  // Moves the app's clock on (the sheet's motion, the sync's own waits) in
  // steps, each once the desktop answered every command it was given, however
  // long it takes: the app sees the same answers at the same moments of its
  // clock on a busy machine.
  bool waitFor(const Launcher& launcher, const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      testing::waitUntil([&] { return launcher.answered == launcher.asked; });
      screen.advance(std::chrono::milliseconds(50));
    }
    return done();
  }
  // The sync goes before the store that points at it.
  void TearDown() override { screen.store().lockBridge().setDndAccess(nullptr); }

  testing::PrivateBus bus;
  testing::FakeTime wall;
  ScreenHarness screen;
  std::unique_ptr<DndSync> sync;
};

TEST_F(DndSheet, OnPlasmaDoneLeavesNoInhibitionAndCloses) {
  // On a thread of its own, as another program would be: the app's calls
  // wait for their answers.
  QThread serverThread;
  serverThread.start();
  QDBusConnection serverSide = bus.connect();
  InhibitingServer server;
  server.moveToThread(&serverThread);
  const auto stop = qScopeGuard([&serverThread] {
    serverThread.quit();
    serverThread.wait();
  });
  ASSERT_TRUE(serverSide.registerObject("/org/freedesktop/Notifications", &server,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
  ASSERT_TRUE(serverSide.registerService("org.freedesktop.Notifications"));
  Launcher launcher(bus.connect(), wall);
  ASSERT_EQ(launcher.desktop.way(), DesktopDnd::Way::Inhibit);

  DndLinkSheet* sheet = open(launcher);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->steps());
  tap(sheet->doneButton());
  ASSERT_TRUE(waitFor(launcher, [this] { return topSheet<DndLinkSheet>(screen) == nullptr; }));
  EXPECT_TRUE(server.held.isEmpty());

  // What a locked session would send: on until its end, then off there.
  bool taken = false;
  launcher.desktop.run(QStringLiteral("aan|2030-01-01T10:00:00+00:00"), [&taken](bool ok) { taken = ok; });
  EXPECT_TRUE(taken);
  EXPECT_EQ(server.held.size(), 1);
  wall.setMicros(QDateTime(QDate(2030, 1, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch() * 1000);
  wall.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(server.held.isEmpty()) << "off at the stamp";
}

TEST_F(DndSheet, OnGnomeOffLeavesTheBannersShown) {
  QTemporaryDir config;
  testing::ScopedEnv env;
  env.set("GSETTINGS_BACKEND", "keyfile");
  env.set("XDG_CONFIG_HOME", config.path().toUtf8());
  Launcher launcher(bus.connect(), wall);
  ASSERT_EQ(launcher.desktop.way(), DesktopDnd::Way::GnomeBanners);
  const auto banners = [] {
    QProcess get;
    get.start("gsettings", {"get", "org.gnome.desktop.notifications", "show-banners"});
    get.waitForFinished(-1);
    return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
  };
  bool taken = false;
  bool answered = false;
  launcher.desktop.run("aan", [&](bool ok) {
    answered = true;
    taken = ok;
  });
  testing::waitUntil([&] { return answered; });
  ASSERT_TRUE(taken);
  EXPECT_EQ(banners(), "false");

  DndLinkSheet* sheet = open(launcher);
  tap(sheet->doneButton());
  ASSERT_TRUE(waitFor(launcher, [this] { return topSheet<DndLinkSheet>(screen) == nullptr; }));
  EXPECT_EQ(banners(), "true");
}

TEST_F(DndSheet, WithNeitherTheFailureShowsAtOnce) {
  QTemporaryDir empty;
  testing::ScopedEnv env;
  env.set("PATH", empty.path().toUtf8());
  Launcher launcher(bus.connect(), wall);
  ASSERT_EQ(launcher.desktop.way(), DesktopDnd::Way::None);
  DndLinkSheet* sheet = open(launcher);
  tap(sheet->doneButton());
  screen.settle();
  ASSERT_EQ(topSheet<DndLinkSheet>(screen), sheet);
  EXPECT_TRUE(sheet->failureLine()->isVisible());
  EXPECT_TRUE(sheet->failureLine()->text().startsWith("Dat lukte nog niet."));
  EXPECT_FALSE(sheet->testing());
}

}  // namespace
}  // namespace vamsu::app

#include "dnd_sheet_test.moc"
