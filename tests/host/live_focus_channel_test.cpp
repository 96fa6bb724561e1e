/*
 * Drives the live focus channel through a messenger as the app would, and compares the replies
 * with what lies in a fake record store and in a temporary cloud folder. A call goes from the
 * helper to the installed handler, which reads or saves the record "studie-bron" or answers with
 * the study folder. The last two tests build the whole main window instead, first over the fake
 * store and then over files on disk that are nested too deep to read.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/FakeRecordStore.h"
#include "tests/support/FakeTime.h"
#include "host/MainWindow.h"
#include "tests/support/ScopedEnv.h"
#include "platform/channels/ChannelNames.h"
#include "host/channels/LiveFocusChannel.h"
#include "host/cloud/FocusCloud.h"
#include "platform/channels/MethodChannel.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"

namespace vamsu::host {
namespace {

// Sends one call and turns the event loop until the reply is there, at most 100 turns. A reply
// that did not come by then reads as a missing handler, so the test fails on its comparison
// instead of hanging.
MethodResult call(Messenger& messenger, const std::string& method, Json arguments = Json()) {
  std::optional<MethodResult> answer;
  MethodChannel(channels::kLiveFocus, &messenger)
      .invokeMethod(method, std::move(arguments), [&](const MethodResult& r) { answer = r; });
  for (int i = 0; i < 100 && !answer; ++i) QCoreApplication::processEvents();
  return answer.value_or(MethodResult(MissingHandler{}));
}

class LiveFocusChannelTest : public ::testing::Test {
 protected:
  void SetUp() override { channel.install(messenger); }

  QTemporaryDir dir;
  testing::FakeRecordStore records;
  // In microseconds, while a record's op is in milliseconds: a save at this moment carries
  // 1718000000123, with the last 456 microseconds cut off.
  testing::FakeTime time{1'718'000'000'123'456};
  PreferenceStore prefs{dir.filePath("voorkeuren.json")};
  // Built from the store, the preferences and the clock above, which have to stay declared before
  // it; the channel below takes it in turn.
  FocusCloud focusCloud{&records, prefs, time, time};
  QString cloud = dir.filePath("iCloud");
  // The path is asked for through a callback, so a test can point cloud somewhere else and the
  // next call works with the new folder.
  LiveFocusChannel channel{focusCloud, [this] { return cloud; }};
  Messenger messenger;
};

TEST_F(LiveFocusChannelTest, SourceRecordRoundTrip) {
  EXPECT_EQ(call(messenger, "bronLees"), MethodResult(Json()));
  EXPECT_EQ(call(messenger, "bronBewaar", Json{{"tekst", R"({"toestel":"mac","op":1})"}}), MethodResult(Json(true)));
  const CloudRecord& saved = records.records.at("studie-bron");
  EXPECT_EQ(saved.type, "Focus");
  // The op beside the text is the clock's moment of saving, not the 1 that stands inside the text.
  EXPECT_EQ(saved.fields, (Json{{"tekst", R"({"toestel":"mac","op":1})"}, {"op", 1'718'000'000'123}}));
  EXPECT_EQ(call(messenger, "bronLees"),
            MethodResult(Json{{"tekst", R"({"toestel":"mac","op":1})"}, {"op", 1718000000123.0}}));
  // A store that refuses the save gives false as an ordinary value, not an error, so a caller has
  // to look at the value itself.
  records.refuseSaves = true;
  EXPECT_EQ(call(messenger, "bronBewaar", Json{{"tekst", "x"}}), MethodResult(Json(false)));
}

TEST_F(LiveFocusChannelTest, WhatARecordReadsAs) {
  // The text decides whether there is a record at all: missing or not a string, the reply is null.
  // The op falls back in steps, from the field to the moment of modification (7 gives 7.0) and
  // then to a fixed date long past.
  struct Case {
    const char* name;
    Json fields;
    std::optional<std::int64_t> modified;
    Json reply;
  } cases[] = {
      {"no text", Json{{"op", 5}}, 7, Json()},
      {"text not a string", Json{{"tekst", 5}}, 7, Json()},
      {"no op: when it was saved", Json{{"tekst", "t"}}, 7, Json{{"tekst", "t"}, {"op", 7.0}}},
      {"neither: the first day of year 1", Json{{"tekst", "t"}}, std::nullopt,
       Json{{"tekst", "t"}, {"op", -62135596800000.0}}},
  };
  for (const auto& c : cases) {
    records.records["studie-bron"] = CloudRecord{"Focus", c.fields, c.modified};
    EXPECT_EQ(call(messenger, "bronLees"), MethodResult(c.reply)) << c.name;
  }
}

TEST_F(LiveFocusChannelTest, AStoreThatCannotBeReadIsAnErrorNotNoRecord) {
  // Null is the reply for a record that is not there, so a failed read needs a reply of its own,
  // or the app could not tell the two apart.
  records.unreadable = true;
  const MethodResult r = call(messenger, "bronLees");
  ASSERT_TRUE(r.isError());
  EXPECT_EQ(r.error().code, "lezen");
  EXPECT_EQ(r.error().message, "iCloud gaf het record niet.");
}

TEST_F(LiveFocusChannelTest, ContainerOnlyInsideACloudFolderThatIsThere) {
  // Not there (a synchronised folder not mounted yet): no container, and
  // nothing made that would start a second, empty study.
  EXPECT_EQ(call(messenger, "container"), MethodResult(Json()));
  EXPECT_FALSE(QFileInfo::exists(cloud));

  ASSERT_TRUE(QDir().mkpath(cloud));
  // With the cloud folder there, the call makes Documents inside it and answers that path.
  const MethodResult folder = call(messenger, "container");
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder.value(), Json(dir.filePath("iCloud/Documents").toStdString()));
  EXPECT_TRUE(QFileInfo(dir.filePath("iCloud/Documents")).isDir());
  EXPECT_EQ(call(messenger, "container"), folder) << "an existing study folder is answered as it is";

  // A file where a folder must go.
  QFile block(dir.filePath("blokkade"));
  ASSERT_TRUE(block.open(QIODevice::WriteOnly));
  // Two ways to be blocked: here the cloud path itself is a file, further down the folder is fine
  // but Documents inside it is a file. Both are answered with null.
  cloud = dir.filePath("blokkade");
  EXPECT_EQ(call(messenger, "container"), MethodResult(Json()));
  ASSERT_TRUE(QDir().mkpath(dir.filePath("wolk")));
  QFile documents(dir.filePath("wolk/Documents"));
  ASSERT_TRUE(documents.open(QIODevice::WriteOnly));
  cloud = dir.filePath("wolk");
  EXPECT_EQ(call(messenger, "container"), MethodResult(Json()));
}

TEST_F(LiveFocusChannelTest, DownloadAndShapes) {
  EXPECT_EQ(call(messenger, "download", Json("/x/focus-ipad.json")), MethodResult(Json()));
  // Arguments of the wrong shape get the same reply as an unknown method, and the check after the
  // loop shows that none of them saved a record.
  for (const auto& [method, args] : std::vector<std::pair<std::string, Json>>{
           {"download", Json(5)},
           {"bronBewaar", Json{{"tekst", 5}}},
           {"bronBewaar", Json("tekst")},
           {"iets", Json()},
       }) {
    EXPECT_TRUE(call(messenger, method, args).isNotImplemented()) << method << " " << args.dump();
  }
  EXPECT_TRUE(records.records.empty());
}

TEST(LiveFocusInWindow, TheMainWindowServesTheChannel) {
  QTemporaryDir dir;
  testing::ScopedEnv env;
  // The window looks for its cloud folder in TIRLU/iCloud under this path, so it is set before the
  // window is made.
  env.set("XDG_DATA_HOME", dir.path().toUtf8());
  Messenger messenger;
  QTemporaryDir prefsDir;
  PreferenceStore prefs(prefsDir.filePath("voorkeuren.json"));
  auto secrets = SecretStore::create();
  testing::FakeRecordStore records;
  records.records["studie-bron"] = CloudRecord{"Focus", Json{{"tekst", "bron"}, {"op", 3}}, std::nullopt};
  QProcessEnvironment processEnv;
  processEnv.insert("VAMSU_DATA", dir.path());
  {
    MainWindow window(HostServices{messenger, prefs, *secrets, "nl.vamsu.tirlu", &records}, processEnv);
    EXPECT_EQ(call(messenger, "bronLees"), MethodResult(Json{{"tekst", "bron"}, {"op", 3.0}}));
    EXPECT_EQ(call(messenger, "container"), MethodResult(Json()));
    // The folder appears while the window is running; the next call finds it without a restart.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/TIRLU/iCloud"));
    EXPECT_EQ(call(messenger, "container"), MethodResult(Json((dir.path() + "/TIRLU/iCloud/Documents").toStdString())));
  }
  // The messenger outlives the window, so a handler left behind would be called on an object that
  // is gone.
  EXPECT_FALSE(messenger.hasHandler(channels::kLiveFocus));
}

TEST(LiveFocusInWindow, DeeplyNestedFilesDoNotStopTheStart) {
  // The settings, device settings and source record as another program
  // could leave them: nested far beyond what a reader walks safely.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  // An ASSERT in here returns from the lambda alone: after a failed write the test itself goes on.
  const auto put = [](const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  };
  QTemporaryDir dir;
  testing::ScopedEnv env;
  env.set("XDG_DATA_HOME", dir.path().toUtf8());
  // Apart from its depth each of the three files is well-formed JSON, so it is the nesting that a
  // reader has to turn down, not a syntax error.
  put(dir.filePath("voorkeuren.json"), R"({"VamsuMainWindow":)" + deep + "}");
  put(dir.filePath("apparaat.json"), R"({"weergave":"donker","x":)" + deep + "}");
  const QString record = dir.filePath("TIRLU/iCloud/Records/studie-bron.json");
  put(record, R"({"recordType":"Focus","fields":{"tekst":)" + deep + "}}");
  Messenger messenger;
  PreferenceStore prefs(dir.filePath("voorkeuren.json"));
  auto secrets = SecretStore::create();
  QProcessEnvironment processEnv;
  processEnv.insert("VAMSU_DATA", dir.path());

  // No record store is handed in, so the window works with the one on disk and meets the nested
  // record put there above.
  MainWindow window(HostServices{messenger, prefs, *secrets, "nl.vamsu.tirlu", nullptr}, processEnv);
  EXPECT_FALSE(prefs.bytesValue(MainWindow::kFrameKey).has_value());
  const MethodResult unreadable = call(messenger, "bronLees");
  ASSERT_TRUE(unreadable.isError());
  EXPECT_EQ(unreadable.error().code, "lezen");
  // Saving works although the old record cannot be read. The new one takes its name and the old
  // file stays beside it with .onleesbaar- in its name, once, as the last check counts.
  EXPECT_EQ(call(messenger, "bronBewaar", Json{{"tekst", "bron"}}), MethodResult(Json(true)));
  const MethodResult read = call(messenger, "bronLees");
  ASSERT_TRUE(read.ok() && read.value().is_object());
  EXPECT_EQ(read.value()["tekst"], Json("bron"));
  EXPECT_EQ(QDir(QFileInfo(record).path()).entryList({"studie-bron.json.onleesbaar-*"}).size(), 1);
}

}  // namespace
}  // namespace vamsu::host
