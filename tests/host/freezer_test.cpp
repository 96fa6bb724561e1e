#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "host/lock/MacSlot.h"
#include "platform/desktop/WindowControls.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SlotClient.h"
#include "tests/support/SlotDesktops.h"

namespace vamsu {
namespace {

using testing::SlotClient;
namespace SlotDesktops = testing::SlotDesktops;

// A cgroup v2 folder of the test's own, under the first cgroup2 mount where
// one can be made; removed, with its processes moved out, at the end.
class OwnCgroup {
 public:
  explicit OwnCgroup(const QString& name) {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : mounts.readAll().split('\n')) {
      const QList<QByteArray> fields = line.split(' ');
      if (fields.size() < 3 || fields[2] != "cgroup2") continue;
      const QString folder = QString::fromUtf8(fields[1]) + u'/' + name;
      QDir().rmdir(folder);
      if (QDir().mkdir(folder) && QFile::exists(folder + QStringLiteral("/cgroup.freeze"))) {
        root_ = QString::fromUtf8(fields[1]);
        folder_ = folder;
        return;
      }
      QDir().rmdir(folder);
    }
  }
  ~OwnCgroup() {
    if (folder_.isEmpty()) return;
    std::vector<qint64> pids;
    QFile procs(folder_ + QStringLiteral("/cgroup.procs"));
    if (procs.open(QIODevice::ReadOnly)) {
      for (const QByteArray& pid : procs.readAll().split('\n')) {
        if (!pid.isEmpty()) pids.push_back(pid.toLongLong());
      }
    }
    remove(pids);
  }
  QString folder() const { return folder_; }
  bool write(const QString& file, const QByteArray& text) const {
    QFile f(folder_ + u'/' + file);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
  }
  bool frozen() const {
    QFile events(folder_ + QStringLiteral("/cgroup.events"));
    return events.open(QIODevice::ReadOnly) && events.readAll().contains("frozen 1");
  }
  // Moves its processes out and removes it.
  void remove(const std::vector<qint64>& pids) {
    write(QStringLiteral("cgroup.freeze"), "0");
    for (const qint64 pid : pids) {
      QFile procs(root_ + QStringLiteral("/cgroup.procs"));
      if (procs.open(QIODevice::WriteOnly)) procs.write(QByteArray::number(pid));
    }
    QDir().rmdir(folder_);
    folder_.clear();
  }

 private:
  QString root_, folder_;
};

class Freezer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!bus.running()) GTEST_SKIP() << "needs dbus-daemon";
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(SYSTEMD_SERVER, {bus.address()});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(5000));
    ASSERT_EQ(server.readLine().trimmed(), "klaar");
    env.set("XDG_CURRENT_DESKTOP", "GNOME");
    // GNOME's settings in a file of the test's own.
    env.set("GSETTINGS_BACKEND", "keyfile").set("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    stateFile = dir.filePath("state/TIRLU/bevroren.json");
  }
  void TearDown() override {
    server.closeWriteChannel();
    if (!server.waitForFinished(3000)) server.kill();
  }

  void addUnit(const QString& name, const QString& cgroup) {
    server.write(QStringLiteral("eenheid %1 %2\n").arg(name, cgroup).toUtf8());
    server.waitForBytesWritten();
  }
  // The calls the stand-in answered so far.
  QStringList calls() {
    while (server.waitForReadyRead(50)) {
    }
    while (server.canReadLine()) said << QString::fromUtf8(server.readLine()).trimmed();
    return said;
  }
  std::unique_ptr<WindowControl> control() {
    return makeFreezerWindowControl(bus.connect(), AppIdentifier(DesktopIndex(), "nl.vamsu.tirlu", 1),
                                    {stateFile});
  }
  static QString checkAlive() {
    QProcess get;
    get.start("gsettings", {"get", "org.gnome.mutter", "check-alive-timeout"});
    get.waitForFinished(5000);
    return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
  }

  testing::PrivateBus bus;
  QProcess server;
  QTemporaryDir dir;
  testing::ScopedEnv env;
  QString stateFile;
  QStringList said;
};

// The locked app's unit is listed in the state file, then frozen for real in
// its cgroup within the sweep's time; GNOME's check for apps that do not
// answer is off while it is; the lock's end thaws it and puts it all back.
TEST_F(Freezer, ALockedAppIsFrozenUntilTheLockEnds) {
  OwnCgroup cgroup(QStringLiteral("tirlu-slot-%1").arg(QCoreApplication::applicationPid()));
  if (cgroup.folder().isEmpty()) GTEST_SKIP() << "no cgroup v2 folder can be made here";
  const bool mutter = checkAlive().contains("uint32");

  QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
  clientEnv.insert("QT_QPA_PLATFORM", "offscreen");
  SlotClient client(SLOT_CLIENT, clientEnv, {"--tik"});
  ASSERT_GE(client.waitFor("tik"), 0);
  ASSERT_TRUE(cgroup.write("cgroup.procs", QByteArray::number(client.pid())));
  const QString unit = QStringLiteral("app-gnome-tirlu\\x2dslotklant-%1.scope").arg(client.pid());
  addUnit(unit, cgroup.folder());
  addUnit(QStringLiteral("app-gnome-org.other.App-9.scope"), QString());
  addUnit(QStringLiteral("session-2.scope"), QString());

  auto desktop = control();
  ASSERT_TRUE(desktop);
  ASSERT_TRUE(SlotDesktops::waitUntil([&] { return desktop->runningApps().size() == 2; }, 3000));
  PreferenceStore prefs(dir.filePath("standaard.json"));
  host::MacSlot slot(*desktop, TimerSource::system(), Clock::system(), prefs, "nl.vamsu.tirlu");

  const qint64 applied = client.now();
  slot.apply({SlotClient::kId}, {});
  QFile state(stateFile);
  ASSERT_TRUE(state.open(QIODevice::ReadOnly)) << "written before the freeze";
  EXPECT_TRUE(QString::fromUtf8(state.readAll()).contains("tirlu\\\\x2dslotklant")) << "the unit, escaped";
  ASSERT_TRUE(SlotDesktops::waitUntil([&] { return cgroup.frozen(); }, 3000));
  EXPECT_LT(client.now() - applied, 450);
  SlotDesktops::waitQuietly(300);
  const int ticks = client.count("tik");
  SlotDesktops::waitQuietly(600);
  EXPECT_EQ(client.count("tik"), ticks) << "a frozen app does nothing";
  EXPECT_TRUE(desktop->runningApps()[1].hidden);
  if (mutter) {
    EXPECT_EQ(checkAlive(), "uint32 0");
  }
  EXPECT_EQ(calls().filter("Freeze").size(), 1) << calls().join(", ").toStdString();

  slot.apply({}, {});
  EXPECT_FALSE(cgroup.frozen());
  EXPECT_FALSE(QFile::exists(stateFile));
  if (mutter) {
    EXPECT_EQ(checkAlive(), "uint32 5000");
  }
  const qint64 thawed = client.now();
  EXPECT_GE(client.waitFor("tik", thawed, 2000), 0) << "it runs again";
  EXPECT_FALSE(calls().join(',').contains("org.other.App")) << "another app is never frozen";
  cgroup.remove({client.pid()});
}

TEST_F(Freezer, AnAppStartedDuringTheLockIsFrozenAsItStarts) {
  OwnCgroup cgroup(QStringLiteral("tirlu-later-%1").arg(QCoreApplication::applicationPid()));
  if (cgroup.folder().isEmpty()) GTEST_SKIP() << "no cgroup v2 folder can be made here";
  auto desktop = control();
  ASSERT_TRUE(desktop);
  PreferenceStore prefs(dir.filePath("standaard.json"));
  host::MacSlot slot(*desktop, TimerSource::system(), Clock::system(), prefs, "nl.vamsu.tirlu");
  slot.apply({SlotClient::kId}, {});
  EXPECT_FALSE(QFile::exists(stateFile)) << "nothing to freeze yet";

  QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
  clientEnv.insert("QT_QPA_PLATFORM", "offscreen");
  SlotClient client(SLOT_CLIENT, clientEnv, {"--tik"});
  ASSERT_GE(client.waitFor("tik"), 0);
  ASSERT_TRUE(cgroup.write("cgroup.procs", QByteArray::number(client.pid())));
  const qint64 launched = client.now();
  addUnit(QStringLiteral("app-gnome-tirlu\\x2dslotklant-%1.scope").arg(client.pid()), cgroup.folder());
  ASSERT_TRUE(SlotDesktops::waitUntil([&] { return cgroup.frozen(); }, 3000));
  EXPECT_LT(client.now() - launched, 450);
  slot.apply({}, {});
  cgroup.remove({client.pid()});
}

TEST_F(Freezer, WhatAnEarlierRunLeftFrozenIsThawedAtTheStart) {
  addUnit(QStringLiteral("app-gnome-org.game.Spel-5.scope"), QString());
  QDir().mkpath(QFileInfo(stateFile).path());
  QFile state(stateFile);
  ASSERT_TRUE(state.open(QIODevice::WriteOnly));
  state.write(R"({"eenheden": ["app-gnome-org.game.Spel-5.scope", "user@1000.service"], "checkAlive": "7000"})");
  state.close();
  auto desktop = control();
  ASSERT_TRUE(desktop);
  EXPECT_FALSE(QFile::exists(stateFile));
  const QStringList thawed = calls().filter("Thaw");
  EXPECT_EQ(thawed, QStringList{"Thaw app-gnome-org.game.Spel-5.scope"}) << "only what is an app's";
  if (checkAlive().contains("uint32")) {
    EXPECT_EQ(checkAlive(), "uint32 7000");
  }
}

TEST_F(Freezer, NeverOnKde) {
  env.set("XDG_CURRENT_DESKTOP", "KDE");
  EXPECT_FALSE(control()) << "KWin kills an app that stops answering";
}

}  // namespace
}  // namespace vamsu
