#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

#include "host/lock/MacSlot.h"
#include "platform/desktop/WindowControls.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SlotClient.h"
#include "tests/support/SlotDesktops.h"
#include "tests/support/FakeTime.h"
#include "tests/support/WatchedControl.h"

namespace vamsu {
namespace {

using testing::SlotClient;
using namespace std::chrono_literals;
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
    ASSERT_TRUE(server.waitForStarted(-1));
    ASSERT_EQ(nextLine(), "klaar");
    env.set("XDG_CURRENT_DESKTOP", "GNOME");
    // GNOME's settings in a file of the test's own.
    env.set("GSETTINGS_BACKEND", "keyfile").set("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    stateFile = dir.filePath("state/TIRLU/bevroren.json");
  }
  void TearDown() override {
    server.closeWriteChannel();
    server.waitForFinished(-1);
  }

  // The stand-in's next line, however long it takes; empty once it ended.
  QString nextLine() {
    while (!server.canReadLine() && server.waitForReadyRead(-1)) {
    }
    return QString::fromUtf8(server.readLine()).trimmed();
  }
  // A unit appears; the stand-in has it (and told of it) on return.
  void addUnit(const QString& name, const QString& cgroup) {
    server.write(QStringLiteral("eenheid %1 %2\n").arg(name, cgroup).toUtf8());
    server.waitForBytesWritten(-1);
    for (QString line = nextLine(); !line.isEmpty() && line != u"gedaan"; line = nextLine()) said << line;
  }
  // The calls the stand-in answered so far. It answers the calls of one
  // connection in order, each said before it is answered: once a call made
  // after them on the control's connection is answered, every one of them is
  // in the pipe, and their answers have reached the control's connection.
  QStringList calls() {
    QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.systemd1"), QStringLiteral("/org/freedesktop/systemd1"),
        QStringLiteral("org.freedesktop.systemd1.Manager"), QStringLiteral("ListUnitsByPatterns"));
    list << QStringList{} << QStringList{};
    controlBus.call(list, QDBus::Block, std::numeric_limits<int>::max());
    // What the control does with those answers.
    QCoreApplication::processEvents();
    while (server.waitForReadyRead(0)) {
    }
    while (server.canReadLine()) said << QString::fromUtf8(server.readLine()).trimmed();
    return said;
  }
  std::unique_ptr<WindowControl> control() {
    return makeFreezerWindowControl(controlBus, AppIdentifier(DesktopIndex(), "nl.vamsu.tirlu", 1), {stateFile});
  }
  static QString checkAlive() {
    QProcess get;
    get.start("gsettings", {"get", "org.gnome.mutter", "check-alive-timeout"});
    get.waitForFinished(-1);
    return QString::fromUtf8(get.readAllStandardOutput()).trimmed();
  }

  testing::PrivateBus bus;
  QDBusConnection controlBus = bus.connect();
  QProcess server;
  QTemporaryDir dir;
  testing::ScopedEnv env;
  QString stateFile;
  QStringList said;
};

// The locked app's unit is listed in the state file, then frozen for real in
// its cgroup within the sweep's time; GNOME's check for apps that do not
// answer is off while it is; the lock's end thaws it and puts it all back.
// The lock runs on the test's clock: the time it has is read there, however
// long the machine takes to carry its asks out.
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
  ASSERT_EQ(desktop->runningApps().size(), 2u);
  testing::FakeTime time;
  testing::WatchedControl watched(*desktop, time);
  PreferenceStore prefs(dir.filePath("standaard.json"));
  host::MacSlot slot(watched, time, time, prefs, "nl.vamsu.tirlu");

  slot.apply({SlotClient::kId}, {});
  QFile state(stateFile);
  ASSERT_TRUE(state.open(QIODevice::ReadOnly)) << "written before the freeze";
  EXPECT_TRUE(QString::fromUtf8(state.readAll()).contains("tirlu\\\\x2dslotklant")) << "the unit, escaped";
  const auto asked = watched.hideOf(SlotClient::kId, 0);
  ASSERT_TRUE(asked) << "not asked to freeze as the lock came on";
  EXPECT_EQ(asked->atMicros, time.nowMicros()) << "asked at once";
  SlotDesktops::waitUntil([&] { return cgroup.frozen(); });

  // A frozen app does nothing while its twin, running beside it, ticks on:
  // the twin's ticks are the time it had, however busy the machine.
  client.drain();
  const int ticks = client.count("tik");
  SlotClient twin(SLOT_CLIENT, clientEnv, {"--tik", "--klasse", "Tweeling"});
  SlotDesktops::waitUntil([&] { return twin.count("tik") >= 6; });
  time.advance(900ms);
  client.drain();
  EXPECT_EQ(client.count("tik"), ticks) << "a frozen app does nothing";
  calls();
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
  EXPECT_GE(client.waitFor("tik", thawed), 0) << "it runs again";
  EXPECT_FALSE(calls().join(',').contains("org.other.App")) << "another app is never frozen";
  cgroup.remove({client.pid()});
}

TEST_F(Freezer, AnAppStartedDuringTheLockIsFrozenAsItStarts) {
  OwnCgroup cgroup(QStringLiteral("tirlu-later-%1").arg(QCoreApplication::applicationPid()));
  if (cgroup.folder().isEmpty()) GTEST_SKIP() << "no cgroup v2 folder can be made here";
  auto desktop = control();
  ASSERT_TRUE(desktop);
  testing::FakeTime time;
  testing::WatchedControl watched(*desktop, time);
  PreferenceStore prefs(dir.filePath("standaard.json"));
  host::MacSlot slot(watched, time, time, prefs, "nl.vamsu.tirlu");
  slot.apply({SlotClient::kId}, {});
  EXPECT_FALSE(QFile::exists(stateFile)) << "nothing to freeze yet";

  QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
  clientEnv.insert("QT_QPA_PLATFORM", "offscreen");
  SlotClient client(SLOT_CLIENT, clientEnv, {"--tik"});
  ASSERT_GE(client.waitFor("tik"), 0);
  ASSERT_TRUE(cgroup.write("cgroup.procs", QByteArray::number(client.pid())));
  const std::int64_t launched = time.nowMicros();
  addUnit(QStringLiteral("app-gnome-tirlu\\x2dslotklant-%1.scope").arg(client.pid()), cgroup.folder());
  // The lock hears of the new unit: from the desktop's news, on which it
  // freezes at once, or by the control listing it for the next sweep.
  SlotDesktops::waitUntil(
      [&] { return watched.hideOf(SlotClient::kId, 0) || watched.shows(SlotClient::kId).has_value(); });
  time.advance(450ms);
  const auto asked = watched.hideOf(SlotClient::kId, 0);
  ASSERT_TRUE(asked) << "not asked to freeze within 0.45 s of the lock's clock";
  EXPECT_LE(asked->atMicros - launched, 450'000);
  SlotDesktops::waitUntil([&] { return cgroup.frozen(); });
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
