#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "tests/support/PrivateBus.h"
#include "tests/support/Waiting.h"

namespace {

// The wall clock, in seconds since the epoch.
double now() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000; }

// The lock's signals across a restart, in real processes on the real clocks,
// with a notification server on a bus of the test's own. The processes keep
// the real time, so the test takes its windows from what they did (when one
// started, planned and ended), never from a guess at how fast they run here.
class SignalsRestartTest : public ::testing::Test {
 protected:
  SignalsRestartTest() {
    server.start(NOTIFY_SERVER, {bus.address()});
    EXPECT_TRUE(server.waitForStarted(-1) && server.waitForReadyRead(-1));
    server.readAll();
  }
  ~SignalsRestartTest() override {
    server.kill();
    server.waitForFinished(-1);
  }

  // Starts the signal process on a session file and waits until it has
  // planned; the pause's moment when it began a session.
  std::optional<double> start(QProcess& p, const QString& file, const QStringList& how) {
    p.start(SIGNALS_PROCESS, QStringList{bus.address(), dir.filePath(file)} + how);
    EXPECT_TRUE(p.waitForStarted(-1));
    while (!p.canReadLine() && p.waitForReadyRead(-1)) {
    }
    const QByteArray line = p.readLine().trimmed();
    EXPECT_TRUE(line.startsWith("planned")) << line.constData();
    if (line.size() <= 8) return std::nullopt;
    return line.mid(8).toDouble();
  }

  // What reached the server so far. It answers calls in the order they
  // reached the bus and says each before it answers: once it answered a call
  // made now, what was sent to it before is in its output.
  QByteArray told() {
    QDBusConnection asking = bus.connect();
    asking.call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                               "org.freedesktop.Notifications", "GetServerInformation"),
                QDBus::Block, std::numeric_limits<int>::max());
    while (server.waitForReadyRead(0)) {
    }
    return server.readAll();
  }

  vamsu::testing::PrivateBus bus;
  QProcess server;
  QTemporaryDir dir;
};

TEST_F(SignalsRestartTest, ASignalDueWhileNoProcessRanIsNeverShownLate) {
  // The first process plans the pause and ends before it is due, with as
  // much time ahead as this machine needs for that: each try doubles it.
  double pause = 0;
  QString file;
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 8) << "the first process never ended before its pause";
    file = QStringLiteral("groep-%1.json").arg(attempt);
    QProcess first;
    const std::optional<double> due = start(first, file, {"begin", "0", QString::number(2 << attempt)});
    ASSERT_TRUE(due);
    ASSERT_TRUE(first.waitForFinished(-1));
    told();
    if (now() < *due) {
      pause = *due;
      break;
    }
  }
  // The pause's moment passes while no process runs.
  vamsu::testing::waitUntil([&] { return now() > pause + 1; });

  QProcess second;
  const double spawned = now();
  start(second, file, {"plan"});
  ASSERT_TRUE(second.waitForFinished(-1));
  const double ended = now();
  const QStringList pending = QString::fromUtf8(second.readLine()).trimmed().split('|');
  ASSERT_EQ(pending.size(), 3);
  EXPECT_EQ(pending[0], "vamsu.zuvezi.0");
  EXPECT_EQ(pending[1], "Blok 2");
  // The block after the pause, 300 s after its moment, as seen from when
  // the second process looked: between its start and its end.
  const double ahead = pending[2].toDouble();
  EXPECT_GE(ahead, 300 - (ended - pause) - 1);
  EXPECT_LE(ahead, 300 - (spawned - pause) + 1);
  EXPECT_FALSE(told().contains("Notify")) << "the pause it missed is not shown";
}

TEST_F(SignalsRestartTest, AProcessLeftRunningShowsThePauseAtItsMoment) {
  QProcess first;
  const double spawned = now();
  // It stays until the test has seen what it shows.
  const std::optional<double> due = start(first, "groep.json", {"begin", "3600"});
  const double planned = now();
  ASSERT_TRUE(due);
  QByteArray shown;
  vamsu::testing::waitUntil([&] {
    shown += server.readAll();
    return shown.contains("Notify") || first.state() == QProcess::NotRunning;
  });
  const double at = now();
  first.kill();
  first.waitForFinished(-1);
  EXPECT_TRUE(shown.contains("|Pauze · 5 min|")) << shown.toStdString();
  // At its moment: not before it, and after it by no more than a little
  // and the time the process took to start and plan, which tells how busy
  // the machine is.
  EXPECT_GE(at, *due);
  EXPECT_LE(at - *due, 0.6 + (planned - spawned));
}

}  // namespace
