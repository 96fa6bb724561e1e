/*
 * Runs the app-side lock facade against a real main window, lock core and planning, joined by one
 * messenger, with preferences kept in temporary directories. Each test gets a fresh fixture: the
 * engine is built as members, then the environment and current messenger are set, and only then is
 * the window created. Calls travel from the facade over the lock channel to the core, whose
 * effects are read back from the group preference file. One test sends a touch the other way, and
 * the last checks that members get answers without Qt logging anything.
 */
#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "host/MainWindow.h"
#include "lock/core/ZuveziCore.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/boot/BootClock.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/FakeNotificationCenter.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::host {
namespace {

// Everything Qt would say while the members run.
std::vector<QString>& heard() {
  // Shared by the whole process, because a Qt message handler is a plain function and cannot carry
  // state of its own. Lines stay until a test clears them.
  static std::vector<QString> lines;
  return lines;
}

void listen(QtMsgType, const QMessageLogContext&, const QString& message) { heard().push_back(message); }

// App's side of the lock channel on the window's messenger, with the test
// marker off: the executable's lock core answers.
class LockFacadeOnTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    env.unset("VAMSU_TEST").set("XDG_CONFIG_HOME", config.path().toUtf8());
    Messenger::setCurrent(&messenger);
    QProcessEnvironment trial;
    trial.insert("VAMSU_DATA", dataDir.path());
    HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu"};
    services.lockCore = &core;
    services.lockPlanning = &planning;
    services.notifications = &center;
    window = std::make_unique<MainWindow>(services, trial);
  }
  // The window goes first, while the messenger and the engine it was given still exist.
  void TearDown() override {
    window.reset();
    Messenger::setCurrent(nullptr);
    app::ZuveziState::resetPlatform();
  }

  // Opens a store on the group file instead of asking the core, so it checks what was stored. A
  // missing key counts as inactive.
  bool active() const { return PreferenceStore(group).boolValue("zuvezi.actief").value_or(false); }

  testing::ScopedEnv env;
  // Declaration order matters from here on: the group path needs config, preferences needs the
  // path, planning needs preferences, and the core needs both.
  QTemporaryDir dataDir, prefsDir, config;
  // An engine of its own on the system's clocks, as the process's one is.
  const QString group = [this] {
    QDir().mkpath(config.filePath("TIRLU"));
    return config.filePath("TIRLU/groep.json");
  }();
  testing::FakeNotificationCenter center;
  lock::ZuveziDefaults preferences{group};
  lock::ZuveziPlanning planning{preferences, Clock::system(), BootClock::system(), MomentTimers::system()};
  lock::ZuveziCore core{preferences, Clock::system(), BootClock::system(), planning};
  Messenger messenger;
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
  std::unique_ptr<MainWindow> window;
};

TEST_F(LockFacadeOnTheWindow, TouchesArriveBesideTheExecutablesLockChannel) {
  app::ZuveziTaps& taps = app::Zuvezi::taps();
  // The two ends of the channel hold separate handlers, and neither may displace the other.
  EXPECT_TRUE(messenger.hasHandler(channels::kLock, ChannelEnd::App));
  EXPECT_TRUE(messenger.hasHandler(channels::kLock));

  QSignalSpy spy(&taps, &app::ZuveziTaps::tapped);
  std::optional<MethodResult> reply;
  messenger.invoke(
      channels::kLock, "tik", Json::parse(R"({"op": 1718000000123, "uitkomst": "aan", "slot": true})"),
      [&](const MethodResult& r) { reply = r; }, ChannelEnd::App);
  // Delivery may need the event loop. The limit of 20 rounds turns a lost touch into a failure
  // instead of a hang.
  for (int i = 0; i < 20 && spy.isEmpty(); ++i) QCoreApplication::processEvents();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<app::ZuveziTap>().outcome, "aan");
  EXPECT_EQ(reply, MethodResult(Json()));
}

TEST_F(LockFacadeOnTheWindow, ALockSessionRunsThroughTheFacadeIntoTheGroupPreferences) {
  const auto state = testing::settle(app::Zuvezi::state());
  ASSERT_TRUE(state.isDone());
  ASSERT_TRUE(state.value().has_value());
  EXPECT_TRUE(state.value()->onMac);

  // Begun five minutes ago, so that stopping leaves a counted stretch.
  const app::Moment begin = app::momentOfMicros(QDateTime::currentMSecsSinceEpoch() * 1000 - 5 * 60'000'000LL);
  const auto started = testing::settle(app::Zuvezi::start({}, true, false, {}, std::nullopt, begin));
  ASSERT_TRUE(started.isDone());
  EXPECT_EQ(started.value().outcome, "aan");
  EXPECT_TRUE(active());

  const auto stopped = testing::settle(app::Zuvezi::stop());
  ASSERT_TRUE(stopped.isDone());
  EXPECT_EQ(stopped.value().outcome, "gestopt");
  EXPECT_EQ(stopped.value().minutes, 5);
  EXPECT_FALSE(active());
  const auto sessions = PreferenceStore(group).listValue("zuvezi.sessies");
  ASSERT_TRUE(sessions.has_value());
  EXPECT_EQ(sessions->size(), 1u);
}

TEST_F(LockFacadeOnTheWindow, EveryMemberIsAnsweredInAFormAppReads) {
  heard().clear();
  const QtMessageHandler before = qInstallMessageHandler(listen);
  // A camera touch and the app picker wait for the user: their windows open
  // and nothing is answered yet.
  const std::set<std::string> waitForTheUser{"tapInApp", "probe", "pickApps"};
  for (const auto& m : testing::allMembers()) {
    if (waitForTheUser.count(m.name)) {
      const testing::Got got = m.runThenAsk();
      EXPECT_EQ(got, testing::Got::Pending) << m.name << ": " << testing::nameOf(got);
      continue;
    }
    const testing::Got got = m.run(true);
    EXPECT_TRUE(got == testing::Got::Value || got == testing::Got::Default) << m.name << ": " << testing::nameOf(got);
  }
  // The handler is process-wide, so it must be put back. The loop uses EXPECT, not ASSERT, so a
  // failing member cannot return before this line.
  qInstallMessageHandler(before);
  // The offscreen platform's word on every window it shows is no fault.
  std::erase_if(heard(), [](const QString& line) { return line.contains(u"propagateSizeHints"); });
  // The streamed message is evaluated only on failure, so front() is never called on an empty
  // list.
  EXPECT_TRUE(heard().empty()) << heard().front().toStdString();
}

}  // namespace
}  // namespace vamsu::host
