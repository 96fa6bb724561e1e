/*
 * Drives LiveFocusSync over a store with in-memory records, and CloudFocusFiles over a message
 * channel answered by hand. Attaching does a first round; after that a tick every four seconds of
 * fake time reads the other devices' records and saves the own one when its text changed. Tests
 * change the shared records between ticks and look at the session the store mirrors or at the
 * saves that were kept. Parsing has its own table of records, checked without the sync.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/data/sync/LiveFocusFiles.h"
#include "app/data/sync/LiveFocusSync.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "tests/app/store/LockFixture.h"

// Live focus sharing over the real store: this device's record, the other
// devices' records and what the store hears of them.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

// The records as a test keeps them: reads answer at once from `records`,
// or fail for a device in `failing`; saves are kept and answered `saveOk`.
class FakeFocusFiles final : public LiveFocusFiles {
 public:
  // Kept apart from the fake because the sync takes ownership of that object, while the test still
  // has to change records and look at saves.
  struct Shared {
    std::map<std::string, std::string> records;
    std::set<std::string> failing;
    std::vector<std::pair<std::string, std::string>> saves;
    bool saveOk = true;
  };
  explicit FakeFocusFiles(Shared& shared) : shared_(shared) {}
  // This name decides the own record's file, focus-mac.json.
  Future<QString> deviceName() override { return Future<QString>::ready(QStringLiteral("mac")); }
  Future<std::optional<std::string>> read(const std::string& name) override {
    // Checked before the lookup, so a device that has a record can still fail. A missing record is
    // no failure: it is a successful read without a value.
    if (shared_.failing.count(name)) return Future<std::optional<std::string>>::failedWith(FocusReadFailed());
    const auto it = shared_.records.find(name);
    return Future<std::optional<std::string>>::ready(it == shared_.records.end() ? std::nullopt
                                                                                  : std::optional(it->second));
  }
  Future<bool> write(const std::string& name, const std::string& text) override {
    // Kept whatever the answer is, so a failed save counts in `saves` too.
    shared_.saves.emplace_back(name, text);
    return Future<bool>::ready(shared_.saveOk);
  }

 private:
  Shared& shared_;
};

class LiveFocusTest : public LockMirror {
 protected:
  // Needs an open store, since the sync is built on its parts. Returns once the first round is
  // done.
  void attach() {
    sync = std::make_unique<LiveFocusSync>(store->focus(), store->devices(), store->clock(), store->timers(),
                                           std::make_unique<FakeFocusFiles>(files));
    await(sync->attach());
  }
  void TearDown() override {
    // The sync refers to parts of the store, so it goes before the base fixture takes its things
    // down.
    sync.reset();
    LockMirror::TearDown();
  }
  // The record names an iPhone whichever file it is put under. Callers pass a start a minute ago,
  // because a start after now is not read as a session.
  std::string phoneRecord(const char* id, std::int64_t startMs) const {
    return Json{{"toestel", "iphone"},
                {"actief", true},
                {"sessie", {{"id", id}, {"start", startMs}, {"blok", 0}, {"vakId", "wis"}}}}
        .dump();
  }
  // The id of the session the store shows from another device, or nothing.
  std::optional<QString> mirrored() const {
    const auto& s = store->focus().mirrorSession();
    return s ? std::optional(s->id) : std::nullopt;
  }

  // Declared before the sync, so it outlives the fake that refers to it.
  FakeFocusFiles::Shared files;
  std::unique_ptr<LiveFocusSync> sync;
};

TEST_F(LiveFocusTest, TheOwnRecordIsCompactInItsKeyOrderAndSavedOnlyWhenItsTextChanges) {
  open();
  await(store->focus().startFocus(QStringLiteral("wis")));
  attach();
  ASSERT_EQ(files.saves.size(), 1u);
  // These refer into the vector, so they may not be used once a later save has been added.
  const auto& [name, text] = files.saves[0];
  EXPECT_EQ(name, "focus-mac.json");
  const Json record = Json::parse(text);
  // Parsing and writing again gives the same text only if there was no spacing and the key order
  // was kept, which the key check below relies on.
  EXPECT_EQ(record.dump(), text) << "compact";
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"toestel", "actief", "sessie", "hartslag", "keuze"}));
  EXPECT_EQ(record["toestel"], "mac");
  EXPECT_EQ(record["keuze"]["vak"], "Wiskunde");
  EXPECT_FALSE(record.contains("geschreven")) << "only the record access stamps the save";

  run(40s);  // ten ticks, the beat held back
  EXPECT_EQ(files.saves.size(), 1u);
  run(24s);  // a minute on, the beat moves once
  // Sixteen ticks in all, 64 seconds, have brought a single extra save.
  EXPECT_EQ(files.saves.size(), 2u);

  await(store->focus().stopFocus());
  // No time is run after the stop, so this save doesn't wait for a tick.
  EXPECT_EQ(Json::parse(files.saves.back().second)["actief"], false);
}

TEST_F(LiveFocusTest, AFailedSaveIsSavedAgainAtTheNextTick) {
  open();
  files.saveOk = false;
  attach();
  // Counted rather than assumed, as only the saves after this point matter.
  const std::size_t failed = files.saves.size();
  ASSERT_GE(failed, 1u);
  files.saveOk = true;
  run(4s);
  ASSERT_EQ(files.saves.size(), failed + 1);
  // The retry has the same name and text as the failed save: a text counts as saved only when the
  // save succeeded.
  EXPECT_EQ(files.saves.back(), files.saves.front());
  // Two more ticks save nothing, since the retry was accepted.
  run(8s);
  EXPECT_EQ(files.saves.size(), failed + 1);
}

TEST_F(LiveFocusTest, FiveFailedReadsKeepADevicesRecordAndTheSixthDropsIt) {
  open();
  files.records["focus-iphone.json"] = phoneRecord("phone-1", nowMs() - 60'000);
  attach();
  ASSERT_EQ(mirrored(), QStringLiteral("phone-1"));
  files.failing.insert("focus-iphone.json");
  // One failed read per tick; the last good record keeps being shown meanwhile.
  for (int failure = 1; failure <= 5; ++failure) {
    run(4s);
    EXPECT_EQ(mirrored(), QStringLiteral("phone-1")) << "failure " << failure;
  }
  run(4s);
  EXPECT_FALSE(mirrored());
  // A success starts the count again.
  files.failing.clear();
  run(4s);
  // A single good read brings the session back.
  EXPECT_EQ(mirrored(), QStringLiteral("phone-1"));
}

TEST_F(LiveFocusTest, TheFirstRoundInWhichOneDeviceFailsPublishesNothing) {
  open();
  files.records["focus-ipad.json"] = phoneRecord("pad-1", nowMs() - 60'000);
  files.failing.insert("focus-iphone.json");
  attach();
  // The iPad's record was read well, but it is held back until a round has an answer for both
  // devices.
  EXPECT_FALSE(mirrored());
  EXPECT_FALSE(store->devices().othersFresh());
  files.failing.clear();
  // The iPhone still has no record; that counts as an answer, so this round is complete.
  run(4s);
  EXPECT_EQ(mirrored(), QStringLiteral("pad-1"));
  EXPECT_TRUE(store->devices().othersFresh());
}

TEST_F(LiveFocusTest, AReadIsLoggedOnRequestAndAMissingRecordSaysGeen) {
  open();
  env.set("VAMSU_LOG_FOCUS", "1");
  files.records["focus-iphone.json"] = "{}";
  ::testing::internal::CaptureStdout();
  attach();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" iphone: {}\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" ipad: geen\n"), std::string::npos) << out;
  // Searching backwards from position 0 can only match at the very start, so this checks a prefix.
  EXPECT_EQ(out.rfind("focus 20", 0), 0u) << out;
}

TEST_F(LiveFocusTest, RecordsAreReadAsEveryDeviceWritesThem) {
  open();
  const std::int64_t now = nowMs();
  // The moment the records are judged against. The table sits right on the limits: a start one
  // millisecond later is refused, and so is one exactly 86,400,000 ms, a full day, earlier.
  const Moment at = momentOfMillis(now);
  const Json session{{"id", "s"}, {"start", now - 60'000}, {"blok", 0}};
  struct Case {
    const char* name;
    Json record;
    std::function<void(const FocusFile&)> check;
  };
  const std::vector<Case> cases{
      {"no device: the phone's", {{"actief", true}, {"sessie", session}},
       [](const FocusFile& f) {
         // A failed ASSERT leaves only this lambda, which is enough to keep the lines below from
         // using an empty session.
         ASSERT_TRUE(f.session);
         EXPECT_EQ(f.session->device, "iphone");
         EXPECT_FALSE(f.session->fixed) << "no \"vast\" reads as not fixed";
         EXPECT_FALSE(f.session->mine);
       }},
      {"starts after now", {{"actief", true}, {"sessie", {{"id", "s"}, {"start", now + 1}, {"blok", 0}}}},
       [](const FocusFile& f) { EXPECT_FALSE(f.session); }},
      {"a day old", {{"actief", true}, {"sessie", {{"id", "s"}, {"start", now - 86'400'000}, {"blok", 0}}}},
       [](const FocusFile& f) { EXPECT_FALSE(f.session); }},
      {"not active", {{"actief", false}, {"sessie", session}}, [](const FocusFile& f) { EXPECT_FALSE(f.session); }},
      {"a Mac's beat", {{"toestel", "mac"}, {"actief", true}, {"sessie", session}, {"hartslag", now - 5'000.4}},
       [&](const FocusFile& f) {
         ASSERT_TRUE(f.session);
         // The beat is rounded, not cut off: now - 5000.4 becomes now - 5000, where dropping the
         // fraction would give now - 5001.
         EXPECT_EQ(f.session->beat, momentOfMillis(now - 5'000));
       }},
      {"the older claim", {{"vakId", "wis"}, {"op", now - 1000}},
       [&](const FocusFile& f) { EXPECT_EQ(f.claim, (DeskClaim{momentOfMillis(now - 1000), "wis"})); }},
      {"a claim of yesterday", {{"keuze", {{"vakId", "wis"}, {"op", now - 86'400'000}}}},
       [](const FocusFile& f) { EXPECT_FALSE(f.claim); }},
      {"one stop, not a list; bad entries skipped",
       {{"stop", {{"sessie", "x"}, {"op", 5}}}},
       [](const FocusFile& f) { EXPECT_EQ(f.stops, (std::vector<FreedSession>{{momentOfMillis(5), "x"}})); }},
      {"stops without a session or a moment",
       {{"stop", Json::array({Json{{"sessie", ""}, {"op", 5}}, Json{{"sessie", "y"}, {"op", 0}}, 3})}},
       [](const FocusFile& f) { EXPECT_TRUE(f.stops.empty()); }},
      {"a switch with a course of the wrong type", {{"wissel", {{"sessie", "s"}, {"op", 5}, {"vakId", 3}}}},
       [](const FocusFile& f) { EXPECT_FALSE(f.switchRequest); }},
      {"a switch without a course", {{"wissel", {{"sessie", "s"}, {"op", 5}, {"vakId", nullptr}}}},
       [](const FocusFile& f) {
         ASSERT_TRUE(f.switchRequest);
         // A null course is a valid switch to no course, while a number in its place, as in the
         // case above, voids the whole request.
         EXPECT_FALSE(f.switchRequest->id);
       }},
  };
  for (const Case& c : cases) {
    // The checks run inside lambdas, so without this a failure wouldn't say which case it belongs
    // to.
    SCOPED_TRACE(c.name);
    c.check(parseFocusFile(c.record, at));
  }
}

TEST_F(LiveFocusTest, AStopAskedElsewhereIsFollowedOnceWithTheEarliestMoment) {
  open();
  const std::int64_t start = nowMs() - 120'000;
  // The own session comes in through the lock state, under the id that both stop requests name.
  fake.replies["staat"] = MethodResult(lockState({{"actief", true}, {"start", start}, {"sessieId", "mac-own"}}));
  await(store->lockBridge().refreshZuvezi());
  ASSERT_TRUE(store->focus().ownSession());
  const auto stop = [](std::int64_t at) { return Json::array({Json{{"sessie", "mac-own"}, {"op", at}}}); };
  files.records["focus-iphone.json"] = Json{{"toestel", "iphone"}, {"stop", stop(start + 9'000)}}.dump();
  files.records["focus-ipad.json"] = Json{{"toestel", "ipad"}, {"stop", stop(start + 7'000)}}.dump();
  // The lock core still reports the session as running after the stop, so the later ticks have
  // reason to ask again if nothing remembered the first request.
  fake.replies["stopElders"] = MethodResult(lockState({{"actief", true}, {"start", start}, {"sessieId", "mac-own"}}));
  attach();
  // Three ticks, each reading both stop requests again.
  run(12s);
  ASSERT_EQ(count("stopElders"), 1);
  // Of the stops at 9 and 7 seconds after the start, the earlier one is sent.
  EXPECT_EQ(last("stopElders")->arguments["op"].get<double>(), double(start + 7'000));
}

// The records through the executable: a read is answered by the host or
// failed by its limit, and a reply that comes after the files are gone still
// answers its read, touching nothing of theirs.
TEST(CloudFocusFilesTest, AReadEndsWithItsReplyOrItsLimitAndOutlivesTheFiles) {
  Messenger messenger;
  Messenger::setCurrent(&messenger);
  std::vector<Responder> waiting;
  messenger.setHandler(channels::kLiveFocus, [&](const std::string& method, const Json&, Responder respond) {
    // Responders are held back, so the test decides when a read gets its answer.
    if (method == "wolk") waiting.push_back(std::move(respond));
  });
  testing::FakeTime time;
  auto files = std::make_unique<CloudFocusFiles>(time, time);
  // Answers the newest read.
  const auto reply = [&](const char* text) {
    ASSERT_FALSE(waiting.empty());
    // The read that ran into its limit leaves its responder behind in the list; taking the last
    // one makes sure the reply goes to the read made after it.
    waiting.back()(MethodResult(Json{{"tekst", text}}));
    waiting.pop_back();
    testing::spin(2);
  };

  const auto answered = files->read("focus-iphone.json");
  // The request has to reach the handler first, or there would be no responder to answer with.
  testing::spin(2);
  reply("x");
  ASSERT_TRUE(answered.hasValue());
  EXPECT_EQ(answered.value(), std::optional<std::string>("x"));
  EXPECT_EQ(time.pendingTimers(), 0u) << "the limit goes with the answer";

  const auto unanswered = files->read("focus-ipad.json");
  testing::spin(2);
  time.advance(CloudFocusFiles::kReadLimit);
  ASSERT_TRUE(unanswered.isDone());
  EXPECT_THROW(std::rethrow_exception(unanswered.error()), FocusReadFailed);

  const auto late = files->read("focus-iphone.json");
  testing::spin(2);
  // The read is still under way here, and its future has to stay usable without the object that
  // made it.
  files.reset();
  reply("y");
  ASSERT_TRUE(late.hasValue());
  EXPECT_EQ(late.value(), std::optional<std::string>("y"));
  // The current messenger is a local of this test, so the global pointer is cleared before it
  // goes.
  Messenger::setCurrent(nullptr);
}

}  // namespace
}  // namespace vamsu::app
