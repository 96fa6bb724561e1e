/*
 * Checks two switches of the settings: cloud sync, seen through the "icloud" key and the login
 * calls on the lock channel, and the shared study file, seen through the files in the cloud and
 * support folders. The fixture fills the folder's services before a test opens the store, with a
 * host whose cloud folder a test may set. Both parts ask what a repeated switch does: sync stays
 * silent, while joining again leaves the files alone but still signals.
 */
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "platform/channels/Messenger.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/app/store/StoreFixture.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using testing::finish;
using testing::programRow;
using testing::readBytes;
using testing::spin;

// The executable's side of the cloud folder: a folder, or none.
class CloudFolder final : public CloudHost {
 public:
  // Empty until a test sets it, which means no cloud folder; container() reads it anew at each
  // call.
  std::optional<QString> folder;
  Future<std::optional<QString>> container() override { return Future<std::optional<QString>>::ready(folder); }
  Future<std::optional<std::string>> readSource() override {
    return Future<std::optional<std::string>>::ready(std::nullopt);
  }
  Future<Done> saveSource(const std::string&) override { return done(); }
};

class CloudSwitchTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    folder.services.cloudAllowed = true;
    folder.services.host = host;
    folder.services.nudge = &nudge;
    folder.services.support = folder.dir.filePath("support");
  }
  QString cloudFolder() const { return folder.dir.filePath("cloud/Documents"); }

  std::shared_ptr<CloudFolder> host = std::make_shared<CloudFolder>();
  DownloadNudge nudge{folder.time};
};

TEST_F(CloudSwitchTest, SwitchingSyncOnTwiceWritesAndRegistersOnce) {
  vamsu::testing::ScopedEnv env;
  // The marker keeps the lock-state poll out of other tests; here the lock traffic is wanted.
  env.unset("VAMSU_TEST");
  Messenger messenger;
  Messenger::setCurrent(&messenger);
  {
    vamsu::testing::FakeLock lock(messenger);
    AppStore& s = open(Json{{"programs", {programRow("p")}}});
    QSignalSpy told(&s.settings(), &StoreSettings::settingsChanged);

    ASSERT_TRUE(finish(s.settings().setCloudSync(true)));
    spin();
    EXPECT_TRUE(s.settings().cloudSync());
    EXPECT_EQ(setting("icloud"), Json(true));
    // Taken away behind the store's back: a second switch on writes nothing.
    memory.write("icloud", std::nullopt);
    ASSERT_TRUE(finish(s.settings().setCloudSync(true)));
    spin();
    EXPECT_FALSE(setting("icloud"));
    // The store also asks the lock core for its state; only the login item counts here.
    const auto logins = [&lock] {
      std::vector<Json> found;
      for (const auto& call : lock.calls)
        if (call.method == "inloggen") found.push_back(call.arguments);
      return found;
    };
    // Two switches on gave one login call and one signal, so the second did nothing at all.
    ASSERT_EQ(logins().size(), 1u);
    EXPECT_EQ(logins()[0], (Json{{"aan", true}}));
    EXPECT_EQ(told.count(), 1);

    // Put back by hand, because the removal above left nothing for the switch off to clear.
    setSetting("icloud", true);
    ASSERT_TRUE(finish(s.settings().setCloudSync(false)));
    spin();
    EXPECT_FALSE(setting("icloud"));
    ASSERT_EQ(logins().size(), 2u);
    EXPECT_EQ(logins()[1], (Json{{"aan", false}}));
    // The store goes while the fake lock and the messenger it talks through still exist.
    store.reset();
  }
  Messenger::setCurrent(nullptr);
}

TEST_F(CloudSwitchTest, JoiningWhenAlreadyInTheCloudFolderChangesNothingButTells) {
  host->folder = cloudFolder();
  QDir().mkpath(cloudFolder());
  AppStore& s = open(Json{{"programs", {programRow("p")}}});
  // A folder on offer is not yet a joined one: the store must be told to join.
  EXPECT_FALSE(s.settings().cloudStudy());
  QSignalSpy told(&s.settings(), &StoreSettings::settingsChanged);
  ASSERT_TRUE(finish(s.settings().joinCloudStudy(false)));
  spin();
  EXPECT_TRUE(s.settings().cloudStudy());
  EXPECT_EQ(told.count(), 1);
  const QByteArray shared = readBytes(cloudFolder() + "/vamsu.json");
  ASSERT_FALSE(shared.isEmpty());
  // Both snapshots are taken after the first join, so a rewritten study file or an extra file in
  // the support folder would show up after the second.
  const QStringList kept = QDir(folder.services.support).entryList(QDir::Files);

  // The argument differs from the first call, yet the outcome is the same: no error, one more
  // signal and the same bytes.
  auto again = s.settings().joinCloudStudy(true);
  ASSERT_TRUE(finish(again));
  spin();
  EXPECT_FALSE(again.error());
  EXPECT_EQ(told.count(), 2);
  EXPECT_EQ(readBytes(cloudFolder() + "/vamsu.json"), shared);
  EXPECT_EQ(QDir(folder.services.support).entryList(QDir::Files), kept);

  auto state = s.settings().cloudStudyState();
  ASSERT_TRUE(finish(state));
  ASSERT_TRUE(state.value());
  EXPECT_TRUE(state.value()->exists);
}

TEST_F(CloudSwitchTest, WithoutACloudFolderThereIsNoStateAndNoFailure) {
  AppStore& s = open(Json{{"programs", {programRow("p")}}});
  // The host's folder was left empty, so the answer arrives with neither an error nor a value.
  auto state = s.settings().cloudStudyState();
  ASSERT_TRUE(finish(state));
  EXPECT_FALSE(state.error());
  EXPECT_FALSE(state.value());
}

}  // namespace
}  // namespace vamsu::app
