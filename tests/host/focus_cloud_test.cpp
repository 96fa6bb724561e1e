/*
 * Checks how a focus session is shared between devices through cloud records. The first tests turn
 * a live focus text into a follow signal or a tap-in without any store. The fixture tests then
 * send "bewaar" and "wolk" over the channel to FocusCloud, which works on a worker thread against
 * a folder of records and answers through this thread's event loop. Time is a fake that moves only
 * when advanced, so a test advances it, waits for the worker and only then reads the records. The
 * last tests let a second process write a record and count the "terug" calls after sleep and
 * activation.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "host/MainWindow.h"
#include "host/channels/LiveFocusChannel.h"
#include "host/cloud/FocusCloud.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/records/RecordStore.h"
#include "platform/secrets/SecretStore.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FakeRecordStore.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/FakeTime.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

using namespace std::chrono_literals;

// However long the worker and the channel take.
template <typename Done>
bool waitFor(Done done) {
  // Keeps the last result of done, so false means that the waiting ended without it.
  bool came = false;
  testing::waitUntil([&] { return came = done(); });
  return came;
}

// What the clock set off on this thread has run: a call on the channel is
// queued here, and what it sets off after it.
void settleHere() {
  // A fixed number of rounds, for tests that expect nothing more to come and so have no condition
  // to wait for.
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

// Turns the channel's later answer into a return value. The answer is set while waitFor runs the
// event loop, and MissingHandler is returned if none came.
MethodResult call(Messenger& messenger, const std::string& method, Json arguments = Json()) {
  std::optional<MethodResult> answer;
  MethodChannel(channels::kLiveFocus, &messenger)
      .invokeMethod(method, std::move(arguments), [&](const MethodResult& r) { answer = r; });
  waitFor([&] { return answer.has_value(); });
  if (answer) return *answer;
  return MissingHandler{};
}

// The extra keys are merged at the top level only: a "sessie" in them replaces the whole session,
// so start, blok and the rest are gone unless given again.
std::string live(const std::string& id, Json extra = Json::object()) {
  Json text{{"actief", true},
            {"toestel", "mac"},
            {"sessie", {{"id", id}, {"toestel", "mac"}, {"start", 1700000000000}, {"blok", 25},
                        {"pauze", 5}, {"pauzes", Json::array()}}}};
  text.update(extra);
  return text.dump();
}

// The signal is compared as text, so key order and spacing count too. Unknown keys such as "extra"
// are dropped, and "actief" follows from having a session unless the text says false. A text that
// is no JSON object gives no signal at all, which differs from a signal with "actief" false.
TEST(FollowSignal, MadeFromTheLiveFocusText) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> signal;
  } cases[] = {
      {"not JSON", "focus", std::nullopt},
      {"not an object", "[1]", std::nullopt},
      {"no session", R"({"actief":true,"stop":[{"sessie":"a","op":1}]})",
       R"({"actief":false,"stop":[{"op":1,"sessie":"a"}]})"},
      {"keys sorted, compact",
       R"({"toestel":"mac","sessie":{"toestel":"mac","id":"s1","start":5,"blok":25,"pauze":5,"pauzes":[],"extra":1}})",
       R"({"actief":true,"blok":25,"id":"s1","pauze":5,"pauzes":[],"start":5,"toestel":"mac"})"},
      {"vast only with stopOp", R"({"sessie":{"id":"s","vast":true}})", R"({"actief":true,"id":"s"})"},
      {"vast with stopOp", R"({"sessie":{"id":"s","vast":true,"stopOp":9}})",
       R"({"actief":true,"id":"s","stopOp":9,"vast":true})"},
      {"actief false", R"({"actief":false,"sessie":{"id":"s"}})", R"({"actief":false,"id":"s"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(FocusCloud::signal(c.text), c.signal) << c.name;
}

// The device is looked for in the session, then at the top of the text, and an unknown or missing
// one becomes iPhone. Without an active session that has a non-empty text as id there is no
// tap-in.
TEST(TapIn, ReadFromTheLiveFocusText) {
  using T = FocusCloud::TapIn;
  const struct {
    const char* name;
    std::string text;
    std::optional<T> tapIn;
  } cases[] = {
      {"own session", R"({"sessie":{"id":"s","toestel":"mac"}})", T{"s", "Mac"}},
      {"device at the top", R"({"toestel":"ipad","sessie":{"id":"s"}})", T{"s", "iPad"}},
      {"no device anywhere", R"({"sessie":{"id":"s"}})", T{"s", "iPhone"}},
      {"unknown device", R"({"sessie":{"id":"s","toestel":"watch"}})", T{"s", "iPhone"}},
      {"not active", R"({"actief":false,"sessie":{"id":"s"}})", std::nullopt},
      {"empty id", R"({"sessie":{"id":""}})", std::nullopt},
      {"id not a text", R"({"sessie":{"id":5}})", std::nullopt},
      {"not JSON", "x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FocusCloud::tapIn(c.text), c.tapIn) << c.name;
}

// The cloud folder's records as the user's other devices share them.
class FocusCloudTest : public ::testing::Test {
 protected:
  // The channel has to be installed before the first call, or nothing would handle it.
  void SetUp() override { channel.install(messenger); }

  std::optional<CloudRecord> record(const std::string& name) { return store.load(name); }
  // Writes straight to the store, past FocusCloud, as another device would. So it sends no follow
  // signal and starts no check.
  void put(const std::string& name, const std::string& text) {
    CloudRecord r;
    r.type = "Focus";
    r.fields = Json{{"tekst", text}};
    ASSERT_TRUE(store.save(name, r));
  }
  // The name is fixed, and the other records are named after it: volg-focus-mac.json for the
  // signal and intik-focus-mac.json for the nudge.
  MethodResult bewaar(const std::string& text) {
    return call(messenger, "bewaar", Json{{"naam", "focus-mac.json"}, {"tekst", text}});
  }
  // Lets the absent check fall due and finish.
  void checkDue() {
    // Advancing makes the check due, but its work is done on the worker. Reading the records
    // without the wait could come too early.
    time.advance(4s);
    cloud.waitForWorker();
  }

  // The order of these members matters: the store and preferences take their paths from dir, cloud
  // uses both, and channel uses cloud. They are destroyed in reverse, so each goes before what it
  // uses.
  QTemporaryDir dir;
  // Counted in microseconds: divided by 1000 it is the 1'718'000'000'000 that a saved record gets
  // as "op".
  testing::FakeTime time{1'718'000'000'000'000};
  FolderRecordStore store{dir.filePath("iCloud/Records")};
  PreferenceStore prefs{dir.filePath("voorkeuren.json")};
  FocusCloud cloud{&store, prefs, time, time};
  LiveFocusChannel channel{cloud, [this] { return dir.filePath("iCloud"); }};
  Messenger messenger;
};

TEST_F(FocusCloudTest, WolkReadsAnotherDevicesRecord) {
  // A record that does not exist is answered with null, not with an error.
  EXPECT_EQ(call(messenger, "wolk", Json("focus-iphone.json")), MethodResult(Json()));
  // The argument has to be the bare name as text. A number or an object counts as a call that is
  // not implemented.
  EXPECT_TRUE(call(messenger, "wolk", Json(5)).isNotImplemented());
  EXPECT_TRUE(call(messenger, "wolk", Json{{"naam", "x"}}).isNotImplemented());
  const struct {
    const char* name;
    Json fields;
    std::optional<std::int64_t> modified;
    Json reply;
  } cases[] = {
      {"no text", Json{{"op", 5}}, 7, Json()},
      {"no op: when it was saved", Json{{"tekst", "t"}}, 7, Json{{"tekst", "t"}, {"op", 7.0}}},
      {"neither", Json{{"tekst", "t"}}, std::nullopt, Json{{"tekst", "t"}, {"op", -62135596800000.0}}},
  };
  // Each case overwrites the same record. Without a text the answer is null even though "op" is
  // there, and without both "op" and a save time a fixed, far negative number is answered.
  for (const auto& c : cases) {
    ASSERT_TRUE(store.save("focus-ipad.json", CloudRecord{"Focus", c.fields, c.modified}));
    EXPECT_EQ(call(messenger, "wolk", Json("focus-ipad.json")), MethodResult(c.reply)) << c.name;
  }
  // A record that is there but cannot be read must give an error, so that it is not taken for a
  // missing one.
  QFile damaged(store.fileOf("focus-ipad.json"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("{kapot");
  damaged.close();
  const MethodResult failed = call(messenger, "wolk", Json("focus-ipad.json"));
  ASSERT_TRUE(failed.isError());
  EXPECT_EQ(failed.error(), (MethodError{"lezen", "iCloud gaf het record niet.", Json()}));
}

TEST_F(FocusCloudTest, TheFollowSignalGoesOutOncePerChange) {
  // This "sessie" replaces the one made by live, so start, blok and the pauses are gone. "vast" is
  // left out of the signal because there is no stopOp, which leaves only actief, id and toestel.
  const std::string text = live("s1", Json{{"sessie", {{"id", "s1"}, {"vast", true}, {"toestel", "mac"}}}});
  EXPECT_EQ(bewaar(text), MethodResult(Json(true)));
  const auto focus = record("focus-mac.json");
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->type, "Focus");
  EXPECT_EQ(focus->fields, (Json{{"tekst", text}, {"op", 1'718'000'000'000}}));
  const auto follow = record("volg-focus-mac.json");
  ASSERT_TRUE(follow);
  EXPECT_EQ(follow->type, "Volg");
  // "staat" holds the signal as text, not as a Json object.
  EXPECT_EQ(follow->fields["staat"], Json(R"({"actief":true,"id":"s1","toestel":"mac"})"));

  // With the record gone, a second sending would show as a new file. That none appears shows that
  // the signal is compared with the last one sent, not with what is in the store.
  ASSERT_TRUE(QFile::remove(store.fileOf("volg-focus-mac.json")));
  EXPECT_EQ(bewaar(text), MethodResult(Json(true)));
  EXPECT_FALSE(record("volg-focus-mac.json")) << "the same signal is not sent again";

  // Top-level "actief" false: the signal says so, and no tap-in.
  put("focus-iphone.json", live("p"));
  // The phone has a record and has not joined, so the missing nudge below comes from "actief" and
  // not from a lack of other devices.
  EXPECT_EQ(bewaar(live("s2", Json{{"actief", false}})), MethodResult(Json(true)));
  EXPECT_EQ(Json::parse(record("volg-focus-mac.json")->fields["staat"].get<std::string>())["actief"],
            Json(false));
  checkDue();
  EXPECT_FALSE(record("intik-focus-mac.json"));

  // Bad shapes write nothing.
  for (const Json& bad : {Json{{"naam", "focus-mac.json"}}, Json{{"naam", 5}, {"tekst", "x"}},
                          Json("focus-mac.json")}) {
    EXPECT_TRUE(call(messenger, "bewaar", bad).isNotImplemented()) << bad.dump();
  }
}

TEST_F(FocusCloudTest, ATouchedInSessionNudgesTheDevicesThatHaveNotJoined) {
  // A focus record makes the phone a device to nudge, and its "mee" record holds the session it
  // joined last. "ouder" is not "s1", so it has not joined this one.
  put("focus-iphone.json", live("p"));
  put("mee-iphone", "ouder");
  EXPECT_EQ(bewaar(live("s1")), MethodResult(Json(true)));
  // Remembered per record name as soon as the session is saved, before the check falls due. This
  // is what keeps a repeated save from starting another check.
  EXPECT_EQ(prefs.stringValue("vamsu.intik.focus-mac.json"), "s1");
  time.advance(3900ms);
  // Waited for here too: a check that started too early would then have written its record before
  // the next line looks.
  cloud.waitForWorker();
  EXPECT_FALSE(record("intik-focus-mac.json")) << "not before 4 s";
  time.advance(100ms);
  cloud.waitForWorker();
  const auto nudge = record("intik-focus-mac.json");
  ASSERT_TRUE(nudge);
  EXPECT_EQ(nudge->type, "Intik");
  EXPECT_EQ(nudge->fields, (Json{{"naam", "Mac"}, {"sessie", "s1"}}));

  // The same session again starts no second check.
  ASSERT_TRUE(QFile::remove(store.fileOf("intik-focus-mac.json")));
  EXPECT_EQ(bewaar(live("s1")), MethodResult(Json(true)));
  checkDue();
  EXPECT_FALSE(record("intik-focus-mac.json"));

  // Joined: nothing to nudge.
  put("mee-iphone", "s2");
  EXPECT_EQ(bewaar(live("s2")), MethodResult(Json(true)));
  checkDue();
  EXPECT_FALSE(record("intik-focus-mac.json"));

  // Stopped within the 4 s: no longer current.
  put("mee-iphone", "");
  EXPECT_EQ(bewaar(live("s3")), MethodResult(Json(true)));
  // Put past FocusCloud so that the check for s3 stays pending. When it falls due it reads the
  // stored record again, finds s3 no longer there, and sends nothing although the phone has not
  // joined.
  put("focus-mac.json", live("s4", Json{{"actief", false}}));
  checkDue();
  EXPECT_FALSE(record("intik-focus-mac.json"));
}

TEST_F(FocusCloudTest, WithoutOtherDevicesNothingIsNudged) {
  // The store then holds a focus record of this device only, which does not count as another one.
  EXPECT_EQ(bewaar(live("s1")), MethodResult(Json(true)));
  checkDue();
  EXPECT_FALSE(record("intik-focus-mac.json"));
}

// A store whose saves wait until the test lets them go, as a cloud that
// does not answer.
class HangingStore final : public RecordStore {
 public:
  // Keeps only a reference, so the inner store has to outlive this one.
  explicit HangingStore(RecordStore& inner) : inner_(inner) {}
  std::optional<CloudRecord> load(const std::string& name) override { return inner_.load(name); }
  // Counts itself before it waits, so waitEntered returns while the save still hangs. The wait
  // gives up the mutex, which lets release get in.
  bool save(const std::string& name, const CloudRecord& record) override {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !hold_; });
    return inner_.save(name, record);
  }
  // Opens the gate for good: later saves pass without waiting. The flag changes under the mutex,
  // so a save just about to wait cannot miss it, and everyone is woken because saves and
  // waitEntered share one condition variable.
  void release() {
    std::lock_guard lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  void waitEntered(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return entered_ >= n; });
  }

 private:
  RecordStore& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold_ = true;
  int entered_ = 0;
};

TEST_F(FocusCloudTest, ASaveThatNeverReportsIsAnsweredFalseOnceAfterTenSeconds) {
  // Declared before slow, so that the cloud is destroyed while its store still exists.
  HangingStore hanging(store);
  FocusCloud slow(&hanging, prefs, time, time);
  std::vector<bool> first, second;
  // These texts are not JSON, so they give no follow signal and no tap-in, and only the plain
  // saves are in play.
  slow.save("focus-mac.json", "een", [&](bool saved) { first.push_back(saved); });
  slow.save("focus-mac.json", "twee", [&](bool saved) { second.push_back(saved); });
  // Makes sure the first save is the one hanging in the store before time moves.
  hanging.waitEntered(1);
  time.advance(9s);
  QCoreApplication::processEvents();
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(slow.pendingSaves(), 2u);
  // Makes 10 s in all, and the answer comes during the advance itself. The second save was asked
  // for at the same moment but is still pending, so its own limit does not count from the call.
  time.advance(1s);
  EXPECT_EQ(first, std::vector<bool>{false});
  EXPECT_EQ(slow.pendingSaves(), 1u) << "the queue went on";
  hanging.release();
  ASSERT_TRUE(waitFor([&] { return !second.empty(); }));
  // Gives the late report of the first save every chance to arrive before the check that it was
  // answered once.
  slow.waitForWorker();
  QCoreApplication::processEvents();
  EXPECT_EQ(first, std::vector<bool>{false}) << "the late report answers nobody";
  EXPECT_EQ(second, std::vector<bool>{true});
}

TEST(FocusCloudNoDatabase, AnswersFalseAndNone) {
  QTemporaryDir dir;
  testing::FakeTime time;
  PreferenceStore prefs(dir.filePath("voorkeuren.json"));
  // Without a store a save is still answered, with false, and a load reports no record without
  // calling that a failure.
  FocusCloud cloud(nullptr, prefs, time, time);
  std::optional<bool> saved;
  cloud.save("focus-mac.json", live("s"), [&](bool b) { saved = b; });
  ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
  EXPECT_FALSE(*saved);
  EXPECT_FALSE(cloud.saveRaw("studie-bron", "x"));
  EXPECT_FALSE(cloud.load("focus-iphone.json").record.has_value());
  EXPECT_FALSE(cloud.load("focus-iphone.json").failed);
}

// Run by the end-to-end test as the other device: writes the phone's record
// into the cloud folder that XDG_DATA_HOME names.
TEST(CloudEndToEnd, OtherDevice) {
  if (qEnvironmentVariableIsEmpty("TIRLU_OTHER_DEVICE")) GTEST_SKIP() << "run by EndToEnd";
  // Has to be the folder that the host derives from the same XDG_DATA_HOME, or the two would not
  // meet.
  FolderRecordStore other(qEnvironmentVariable("XDG_DATA_HOME") + "/TIRLU/iCloud/Records");
  CloudRecord r;
  r.type = "Focus";
  // "op" and the save time differ on purpose: the host answering ...500 and not ...600 shows that
  // "op" goes first.
  r.fields = Json{{"tekst", R"({"toestel":"iphone"})"}, {"op", 1718000000500}};
  r.modifiedMillis = 1718000000600;
  ASSERT_TRUE(other.save("focus-iphone.json", r));
}

TEST(CloudEndToEnd, ARecordWrittenByAnotherProcessReachesTheRunningHost) {
  QTemporaryDir dir;
  testing::ScopedEnv env;
  // Set before the window is made, which finds its record folder through it. The second process
  // inherits it as well, since its environment is copied from this one further down.
  env.set("XDG_DATA_HOME", dir.path().toUtf8());
  Messenger messenger;
  PreferenceStore prefs(dir.filePath("voorkeuren.json"));
  auto secrets = SecretStore::create();
  testing::FakeStatusTray tray;
  testing::FakeDesktopPin pin;
  testing::FakeUserAttention attention;
  testing::FakeSleepClock sleep;
  QProcessEnvironment processEnv;
  processEnv.insert("VAMSU_DATA", dir.path());
  // No record store, timers or clock are given here, unlike in the fixtures with fakes, so the
  // record has to come through the host's own store.
  HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu"};
  services.tray = &tray;
  services.pin = &pin;
  services.attention = &attention;
  services.sleep = &sleep;
  MainWindow window(services, processEnv);
  // Shows that the record is not there yet, and that having looked once does not hide it later.
  EXPECT_EQ(call(messenger, "wolk", Json("focus-iphone.json")), MethodResult(Json()));

  QProcess device;
  QProcessEnvironment deviceEnv = QProcessEnvironment::systemEnvironment();
  deviceEnv.insert("TIRLU_OTHER_DEVICE", "1");
  device.setProcessEnvironment(deviceEnv);
  // Starts this same test program again, with the filter and the variable that let the test above
  // run instead of skipping.
  device.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=CloudEndToEnd.OtherDevice"});
  ASSERT_TRUE(device.waitForFinished(-1));
  ASSERT_EQ(device.exitCode(), 0) << device.readAllStandardOutput().toStdString();

  EXPECT_EQ(call(messenger, "wolk", Json("focus-iphone.json")),
            MethodResult(Json{{"tekst", R"({"toestel":"iphone"})"}, {"op", 1718000000500.0}}));
}

TEST(ComeBack, TerugWhenTheMachineWakesAndWhenTheAppBecomesActive) {
  testing::FakeTime time;
  testing::FakeSleepClock sleep;
  Messenger messenger;
  int terug = 0;
  messenger.setHandler(
      channels::kLiveFocus,
      [&](const std::string& method, const Json&, Responder respond) {
        if (method == "terug") ++terug;
        respond(Json());
      },
      ChannelEnd::App);
  ComeBackSignal signal(messenger, sleep, time);
  // Ten seconds awake give no signal, so the one that follows comes from the sleep.
  time.advance(10s);
  settleHere();
  EXPECT_EQ(terug, 0);
  // Only the sleep clock moves here. The signal notices it when its own timer runs, hence the 5 s
  // after it.
  sleep.sleep(3600s);
  time.advance(5s);
  EXPECT_TRUE(waitFor([&] { return terug == 1; }));
  // The same sleep must not be reported a second time.
  time.advance(10s);
  settleHere();
  EXPECT_EQ(terug, 1);

  // The application becoming active, twice.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  // Becoming inactive sends nothing: the one wake and the two activations make 3.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(waitFor([&] { return terug == 3; }));
}

}  // namespace
}  // namespace vamsu::host
