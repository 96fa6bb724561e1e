#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/PrivateBus.h"

namespace {

// The lock's signals across a restart, in real processes on the real clocks,
// with a notification server on a bus of the test's own.
class SignalsRestartTest : public ::testing::Test {
 protected:
  SignalsRestartTest() {
    server.start(NOTIFY_SERVER, {bus.address()});
    EXPECT_TRUE(server.waitForReadyRead(5000));
    server.readAll();
  }
  ~SignalsRestartTest() override {
    server.kill();
    server.waitForFinished();
  }

  // Starts the signal process and waits until it has planned.
  void start(QProcess& p, const QStringList& how) {
    p.start(SIGNALS_PROCESS, QStringList{bus.address(), dir.filePath("groep.json")} + how);
    ASSERT_TRUE(p.waitForStarted());
    while (!p.canReadLine() && p.waitForReadyRead(10000)) {
    }
    ASSERT_EQ(p.readLine().trimmed(), "planned");
  }

  vamsu::testing::PrivateBus bus;
  QProcess server;
  QTemporaryDir dir;
};

TEST_F(SignalsRestartTest, ASignalDueWhileNoProcessRanIsNeverShownLate) {
  QProcess first;
  start(first, {"begin", "0"});
  ASSERT_TRUE(first.waitForFinished(10000));
  QThread::sleep(3);

  QProcess second;
  start(second, {"plan"});
  ASSERT_TRUE(second.waitForFinished(10000));
  const QStringList pending = QString::fromUtf8(second.readLine()).trimmed().split('|');
  ASSERT_EQ(pending.size(), 3);
  EXPECT_EQ(pending[0], "vamsu.zuvezi.0");
  EXPECT_EQ(pending[1], "Blok 2");
  EXPECT_NEAR(pending[2].toDouble(), 299, 1.5);
  server.waitForReadyRead(500);
  EXPECT_FALSE(server.readAll().contains("Notify")) << "the pause it missed is not shown";
}

TEST_F(SignalsRestartTest, AProcessLeftRunningShowsThePauseAtItsMoment) {
  QProcess first;
  QElapsedTimer since;
  start(first, {"begin", "4"});
  since.start();
  QByteArray shown;
  while (!shown.contains("Notify") && since.elapsed() < 4000) {
    server.waitForReadyRead(50);
    shown += server.readAll();
  }
  EXPECT_TRUE(shown.contains("|Pauze · 5 min|")) << shown.toStdString();
  EXPECT_NEAR(static_cast<double>(since.elapsed()) / 1000, 2, 0.6);
  first.waitForFinished(10000);
}

}  // namespace
