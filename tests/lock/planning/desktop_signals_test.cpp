#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QProcess>

#include <limits>

#include <gtest/gtest.h>

#include "lock/planning/Meldingen.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "tests/lock/planning/PlanningFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Waiting.h"

namespace vamsu::lock::testing {
namespace {

// A boot clock that is the fake wall clock, so that the fake's timers fire
// the notices when the test moves it on.
class WallBoot final : public BootClock {
 public:
  explicit WallBoot(const vamsu::testing::FakeTime& wall) : wall_(wall) {}
  std::optional<std::string> bootId() const override { return "boot-1"; }
  double seconds() const override { return static_cast<double>(wall_.nowMicros()) / 1e6; }

 private:
  const vamsu::testing::FakeTime& wall_;
};

// The lock's signals on the desktop's notification centre, over a bus of the
// test's own with a notification server that logs what reaches it.
class DesktopSignalsTest : public PlanningFixture {
 protected:
  DesktopSignalsTest() {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(NOTIFY_SERVER, {bus.address()});
    EXPECT_TRUE(line("ready"));
    centre = std::make_unique<FreedesktopNotifications>(centreBus, wallBoot, wall, wall);
    planning->setNotifications(centre.get());
  }
  ~DesktopSignalsTest() override {
    planning->waitForRuns();
    planning->setNotifications(nullptr);
    server.kill();
    server.waitForFinished(-1);
  }

  void plan() {
    const QFuture<void> run = planning->nextPlanning();
    while (!run.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // The first line of the server that begins with the text, however long
  // it takes to come; the lines before it are passed over. None once the
  // server ended without it.
  std::optional<QStringList> line(const QString& begin) {
    for (;;) {
      if (const auto found = lineSoFar(begin)) return found;
      if (server.state() == QProcess::NotRunning) return std::nullopt;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      server.waitForReadyRead(10);
    }
  }
  // The same among the lines the server has written so far.
  std::optional<QStringList> lineSoFar(const QString& begin) {
    while (server.waitForReadyRead(0)) {
    }
    while (server.canReadLine()) {
      const QString read = QString::fromUtf8(server.readLine()).trimmed();
      if (read.startsWith(begin)) return read.split('|');
    }
    return std::nullopt;
  }
  // The server answers the calls of one connection in order and says each
  // before it answers: once it answered a call the centre's connection made
  // now, every call the centre made before is in its output and its answer
  // has reached the centre, which takes it in on the next pass of the loop.
  void settleBus() {
    centreBus.call(QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "GetServerInformation"),
                   QDBus::Block, std::numeric_limits<int>::max());
    QCoreApplication::processEvents();
  }

  vamsu::testing::PrivateBus bus;
  QDBusConnection centreBus = bus.connect();
  QProcess server;
  WallBoot wallBoot{wall};
  std::unique_ptr<FreedesktopNotifications> centre;
};

TEST_F(DesktopSignalsTest, TheFirstSwitchReachesTheServerAtItsMoment) {
  ASSERT_TRUE(bus.running());
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  setWall(local(2025, 6, 10, 10, 10));
  plan();
  EXPECT_EQ(Meldingen::status(*centre), "ja");
  runTo(local(2025, 6, 10, 10, 24, 59));
  runTo(local(2025, 6, 10, 10, 25));
  const auto notify = line("Notify|");
  ASSERT_TRUE(notify);
  // app, replaces, summary, body, actions, category, desktop entry, id
  EXPECT_EQ(notify->mid(1, 7), (QStringList{"TIRLU", "0", "Pauze · 5 min", "", "0", "", "tirlu"}));
}

TEST_F(DesktopSignalsTest, ANoticeShownAgainReplacesItsFirstAndCancellingClosesSwitchesAndMeals) {
  const auto show = [&](const std::string& id, const std::string& title, const std::string& category = {}) {
    centre->add({id, title, category, 1.0}, [](std::optional<std::string>) {});
    wall.advance(std::chrono::seconds(1));
    const auto notify = line("Notify|");
    settleBus();
    return notify;
  };
  const auto first = show("vamsu.zuvezi.0", "Pauze · 5 min");
  ASSERT_TRUE(first);
  const auto again = show("vamsu.zuvezi.0", "Blok 2");
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)[2], first->last()) << "replaces the first notice";
  const auto meal = show("vamsu.zuvezi.tafel", "Nog aan tafel?", "vamsu.tafel");
  ASSERT_TRUE(meal);
  EXPECT_EQ((*meal)[6], "vamsu.tafel");
  const auto end = show("vamsu.zuvezi.einde", "Apps weer vrij");
  ASSERT_TRUE(end);

  planning->cancelSignals();
  const auto closeSwitch = line("Close|");
  const auto closeMeal = line("Close|");
  ASSERT_TRUE(closeSwitch && closeMeal);
  QStringList closed{(*closeSwitch)[1], (*closeMeal)[1]};
  closed.sort();
  QStringList expected{first->last(), meal->last()};
  expected.sort();
  EXPECT_EQ(closed, expected);
  settleBus();
  EXPECT_FALSE(lineSoFar("Close|")) << "the end notice stays";
}

// Where nothing can show a notice the status says so, and a centre without
// a bus answers at once.
TEST_F(DesktopSignalsTest, WithoutAServerNothingIsPlanned) {
  server.kill();
  server.waitForFinished(-1);
  // Until the bus let go of the server's name.
  vamsu::testing::waitUntil([&] {
    const QDBusReply<bool> owned = centreBus.interface()->isServiceRegistered("org.freedesktop.Notifications");
    return owned.isValid() && !owned.value();
  });
  EXPECT_EQ(Meldingen::status(*centre), "nee") << "nobody on the bus";
  FreedesktopNotifications unbound(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                 QStringLiteral("tirlu-no-bus")),
                                   wallBoot, wall, wall);
  EXPECT_EQ(Meldingen::status(unbound), "nee") << "no bus: answered, not waited for";
  QDBusConnection::disconnectFromBus(QStringLiteral("tirlu-no-bus"));
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  plan();
  std::vector<PendingNotification> pending{{"x", "", "", 0.0}};
  centre->pending([&](std::vector<PendingNotification> list) { pending = std::move(list); });
  EXPECT_TRUE(pending.empty());
}

}  // namespace
}  // namespace vamsu::lock::testing
