#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "host/MainWindow.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::host {
namespace {

// Everything Qt would say while the members run.
std::vector<QString>& heard() {
  static std::vector<QString> lines;
  return lines;
}

void listen(QtMsgType, const QMessageLogContext&, const QString& message) { heard().push_back(message); }

// App's side of the lock channel on the window's messenger, as the
// executable starts today: nothing serves the lock methods yet.
class LockFacadeOnTheWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
    QProcessEnvironment trial;
    trial.insert("VAMSU_DATA", dataDir.path());
    window = std::make_unique<MainWindow>(HostServices{messenger, prefs, *secrets, "nl.vamsu.tirlu"}, trial);
  }
  void TearDown() override {
    window.reset();
    Messenger::setCurrent(nullptr);
    app::ZuveziState::resetPlatform();
  }

  testing::ScopedEnv env;
  QTemporaryDir dataDir, prefsDir;
  Messenger messenger;
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
  std::unique_ptr<MainWindow> window;
};

TEST_F(LockFacadeOnTheWindow, TouchesArriveAndEveryMemberGivesItsDefaultQuietly) {
  app::ZuveziTaps& taps = app::Zuvezi::taps();
  EXPECT_TRUE(messenger.hasHandler(channels::kLock, ChannelEnd::App));
  EXPECT_TRUE(messenger.hasHandler(channels::kLiveFocus)) << "beside the executable's handlers";
  EXPECT_FALSE(messenger.hasHandler(channels::kLock)) << "no lock channel on this platform yet";

  QSignalSpy spy(&taps, &app::ZuveziTaps::tapped);
  std::optional<MethodResult> reply;
  messenger.invoke(
      channels::kLock, "tik", Json::parse(R"({"op": 1718000000123, "uitkomst": "aan", "slot": true})"),
      [&](const MethodResult& r) { reply = r; }, ChannelEnd::App);
  for (int i = 0; i < 20 && spy.isEmpty(); ++i) QCoreApplication::processEvents();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<app::ZuveziTap>().outcome, "aan");
  EXPECT_EQ(reply, MethodResult(Json()));

  heard().clear();
  const QtMessageHandler before = qInstallMessageHandler(listen);
  for (const auto& m : testing::allMembers()) {
    EXPECT_EQ(testing::nameOf(m.run(true)), testing::nameOf(testing::Got::Default)) << m.name;
  }
  qInstallMessageHandler(before);
  EXPECT_TRUE(heard().empty()) << heard().front().toStdString();
}

}  // namespace
}  // namespace vamsu::host
