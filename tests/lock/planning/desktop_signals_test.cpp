#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include "lock/planning/Meldingen.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "tests/lock/planning/PlanningFixture.h"
#include "tests/support/PrivateBus.h"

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
    centre = std::make_unique<FreedesktopNotifications>(bus.connect(), wallBoot, wall, wall);
    planning->setNotifications(centre.get());
  }
  ~DesktopSignalsTest() override {
    planning->waitForRuns();
    planning->setNotifications(nullptr);
    server.kill();
    server.waitForFinished();
  }

  void plan() {
    const QFuture<void> run = planning->nextPlanning();
    while (!run.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // The first line of the server that begins with the text, waiting up to
  // the given time; the lines before it are passed over.
  std::optional<QStringList> line(const QString& begin, int withinMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < withinMs) {
      while (server.canReadLine()) {
        const QString read = QString::fromUtf8(server.readLine()).trimmed();
        if (read.startsWith(begin)) return read.split('|');
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      server.waitForReadyRead(10);
    }
    return std::nullopt;
  }
  // Lets the server's replies arrive.
  static void settleBus() {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  vamsu::testing::PrivateBus bus;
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
  EXPECT_FALSE(line("Close|", 300)) << "the end notice stays";
}

// Where nothing can show a notice the status says so, and a centre without
// a bus answers at once.
TEST_F(DesktopSignalsTest, WithoutAServerNothingIsPlanned) {
  server.kill();
  server.waitForFinished();
  settleBus();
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
