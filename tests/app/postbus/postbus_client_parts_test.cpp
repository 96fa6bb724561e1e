// The mailbox client's parts as they work together: the rounds' pace, the
// code's watch and expiry, a refused snapshot, another device's account,
// unlinking, the memory of a missing operation across a restart and the
// longest back-off. A real study folder and backend; the server is an API
// in this process that answers at once, so the clock moves only by hand.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data/device/FileMemory.h"
#include "app/data/postbus/PostbusApi.h"
#include "app/data/store/postbus/PostbusSync.h"
#include "app/data/study/LocalBackend.h"
#include "tests/support/StudyFolder.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

// The stored account and the client must name the same address, because an identity is looked up
// by it; both take it from here.
const QString kBase = QStringLiteral("https://postbus.test");

template <typename T>
Future<T> answer(T value) {
  return Future<T>::ready(std::move(value));
}
template <typename T>
Future<T> refusal(int status, std::optional<std::chrono::seconds> retryAfter = std::nullopt) {
  return Future<T>::failedWith(PostbusError(status, std::nullopt, retryAfter));
}

// The server, answering from the test's own functions.
class ScriptedApi final : public PostbusApi {
 public:
  struct Call {
    std::string what, secret;
    std::int64_t at;
  };

  explicit ScriptedApi(const Clock& clock) : clock_(clock) {}

  Future<PostbusIdentity> registerAccount() override {
    note("register", "");
    return answer(PostbusIdentity{kBase.toStdString(), "u2", "nieuw-geheim"});
  }
  // The code lives for ten minutes from the moment it is asked for: 600'000'000 microseconds.
  Future<PairCode> code(const std::string& secret) override {
    note("code", secret);
    return answer(PairCode{"K7Q-2M9", clock_.nowMicros() + 600'000'000});
  }
  Future<std::vector<PostbusLink>> links(const std::string& secret) override {
    note("links", secret);
    return answer(linked);
  }
  Future<std::vector<PostbusLink>> unlink(const std::string& secret, const std::string&) override {
    note("unlink", secret);
    return onUnlink();
  }
  // The call is noted before the scripted function runs. Inside onOps, count("ops") therefore
  // includes the present call and is 1 in the first round, which the scripts below rely on.
  Future<PostbusOps> ops(const std::string& secret, const std::string&) override {
    note("ops", secret);
    return onOps();
  }
  Future<Done> ack(const std::string& secret, const std::string&, const std::vector<std::string>& ids) override {
    note("ack", secret);
    acked.insert(acked.end(), ids.begin(), ids.end());
    return done();
  }
  Future<Done> putSnapshot(const std::string& secret, const std::string&) override {
    note("snapshot", secret);
    return onSnapshot();
  }
  Future<Done> wipe(const std::string& secret) override {
    note("wipe", secret);
    return done();
  }

  std::vector<Call> of(const std::string& what) const {
    std::vector<Call> out;
    for (const Call& call : calls) {
      if (call.what == what) out.push_back(call);
    }
    return out;
  }
  std::size_t count(const std::string& what) const { return of(what).size(); }

  // The server's list of assistants. links() reads it anew at each call, and the default answers
  // of onOps and onUnlink follow it too, so a test that links an assistant has one field to set.
  std::vector<PostbusLink> linked;
  std::vector<std::string> acked;
  std::function<Future<PostbusOps>()> onOps = [this] { return answer(PostbusOps{!linked.empty(), {}, 0}); };
  std::function<Future<Done>()> onSnapshot = [] { return done(); };
  std::function<Future<std::vector<PostbusLink>>()> onUnlink = [this] { return answer(linked); };

 private:
  void note(const std::string& what, const std::string& secret) { calls.push_back({what, secret, clock_.nowMicros()}); }

  const Clock& clock_;
  std::vector<Call> calls;
};

Json identityRow(const std::string& secret) {
  return Json{{"id", "postbus"}, {"url", kBase.toStdString()}, {"user_id", "u1"}, {"secret", secret}};
}

// Without a secret there is no postbus table and so no account; the client then has to register
// before it can ask for a code.
Json study(std::optional<std::string> secret, Json tasks = Json::array()) {
  Json tables = Json::parse(R"({"programs": [{"id": "p1", "name": "Rechten"}],
                                "courses": [{"id": "c1", "name": "Chemie"}]})");
  tables["tasks"] = std::move(tasks);
  if (secret) tables["postbus"] = Json::array({identityRow(*secret)});
  return tables;
}

// The course decides what applying this gives: c1 is in the study and works, an id the study lacks
// makes the operation missing. The result of fromJson is read unchecked, so the fields must keep a
// form that it accepts.
PostbusOp operation(const std::string& id, const std::string& course) {
  return *PostbusOp::fromJson(Json{{"id", id},
                                   {"at", "2024-06-10T06:00:00Z"},
                                   {"actor", "Claude"},
                                   {"tool", "add_task"},
                                   {"summary", "van Claude"},
                                   {"args", Json{{"id", "t-" + id}, {"title", "Samenvatten"}, {"course_id", course}}}});
}

// A client over a study folder, with a scripted server. None of the helpers starts the client: a
// test first sets the answers on api and then calls start(), because the first round goes out at
// once.
class PostbusClientParts : public ::testing::Test {
 protected:
  void open(const Json& tables) {
    folder.write(tables);
    backend = folder.openBackend();
    memory = std::make_unique<FileMemory>([dir = folder.dir.path()] { return dir; });
    restart();
  }
  // A new client over the same study and device settings, as a new process has.
  void restart() {
    // The old client goes first, while the backend, API and memory it works with still exist. The
    // API is new as well, with no calls noted and its answers back at their defaults, so a test
    // has to script it again.
    sync.reset();
    api = std::make_shared<ScriptedApi>(folder.time);
    sync = std::make_unique<PostbusSync>(*backend, kBase, api, *memory, [] { return true; }, folder.time, folder.time);
  }
  // Another device wrote the study; this one reads it again.
  void elsewhere(const Json& tables) {
    folder.write(tables);
    // An ASSERT inside a helper leaves the helper, not the test that called it.
    ASSERT_TRUE(testing::finish(backend->refresh()));
    testing::spin();
  }
  // The clock moves a second at a time; what each second starts ends in it.
  void pass(std::chrono::seconds by) {
    // After one big jump, a timer set by an earlier answer could start too late, and the noted
    // moments would be off.
    for (auto gone = 0s; gone < by; gone += 1s) {
      folder.time.advance(1s);
      testing::spin(10);
    }
  }
  // Whole seconds since the fixture was built. A restart does not reset this, so a test can
  // measure across two clients.
  std::int64_t since(std::int64_t at) const { return (at - start_) / 1'000'000; }
  std::vector<std::int64_t> secondsOf(const std::string& what) const {
    std::vector<std::int64_t> out;
    for (const auto& call : api->of(what)) out.push_back(since(call.at));
    return out;
  }

  // folder comes first because the others work on it: they are destroyed before it, sync first of
  // all, and start_ reads its clock.
  testing::StudyFolder folder;
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<FileMemory> memory;
  std::shared_ptr<ScriptedApi> api;
  std::unique_ptr<PostbusSync> sync;

 private:
  std::int64_t start_ = folder.time.nowMicros();
};

TEST_F(PostbusClientParts, TheRoundsGoEveryThirtySecondsUnlessNoAssistantIsKnownToBeLinkedAndStopWhileHidden) {
  open(study("geheim"));
  // Unknown at first (no answer), then not linked, then linked.
  api->onOps = [this] {
    if (api->count("ops") == 1) return Future<PostbusOps>::failedWith(PostbusNetworkError("weg"));
    return answer(PostbusOps{api->count("ops") >= 3, {}, 0});
  };
  sync->start();
  testing::spin();
  pass(185s);
  sync->appHidden();
  pass(415s);
  // Round 1 fails, so the link is unknown and the next comes after 30 s. Round 2 says not linked,
  // and round 3 waits 120 s, until 150. That one says linked, and round 4 follows at 180. The
  // round due at 210 falls after the hiding at 185.
  EXPECT_EQ(secondsOf("ops"), (std::vector<std::int64_t>{0, 30, 150, 180}));
  sync->appShown();
  testing::spin();
  pass(30s);
  // Shown again at 185 + 415 = 600 s: one round at once, then the usual 30 s. The missed rounds
  // are not made up for.
  EXPECT_EQ(secondsOf("ops"), (std::vector<std::int64_t>{0, 30, 150, 180, 600, 630}));
}

TEST_F(PostbusClientParts, AnOpenCodeIsWatchedEveryThreeSecondsWhileShownAndGoesAtItsExpiryEvenWhileHidden) {
  open(study(std::nullopt));
  sync->start();
  testing::spin();
  sync->newCode();
  testing::spin();
  ASSERT_TRUE(sync->code());
  EXPECT_EQ(api->count("register"), 1u);
  EXPECT_EQ(api->count("snapshot"), 1u) << "the code's assistant gets the study at once";
  // Making the code may already have asked for the links, so the watch is counted from here.
  const std::size_t looked = api->count("links");
  pass(9s);
  EXPECT_EQ(api->count("links"), looked + 3);

  sync->appHidden();
  int told = 0;
  QObject::connect(sync.get(), &PostbusSync::changed, [&] { ++told; });
  // 9 + 591 = 600 s, the whole life of the code.
  pass(591s);
  EXPECT_EQ(api->count("links"), looked + 3) << "no watch while hidden";
  EXPECT_FALSE(sync->code());
  EXPECT_GE(told, 1) << "the sheet hears that the code went";
  sync->appShown();
  pass(9s);
  EXPECT_EQ(api->count("links"), looked + 3) << "no watch without a code";
}

TEST_F(PostbusClientParts, ARefusedSnapshotWaitsUntilTheServerSaysAnAssistantIsLinkedAgain) {
  open(study("geheim"));
  api->linked = {PostbusLink{"L1", "Claude", 0}};
  // op1 names a course the study has, so the first round applies and acknowledges it, and a
  // snapshot is due. The server refuses that with 409, which the client takes to mean that no
  // assistant is linked.
  api->onOps = [this] {
    if (api->count("ops") == 1) return answer(PostbusOps{true, {operation("op1", "c1")}, 1});
    return answer(PostbusOps{true, {}, 0});
  };
  api->onSnapshot = [this] { return api->count("snapshot") == 1 ? refusal<Done>(409) : done(); };
  sync->start();
  testing::spin();
  ASSERT_EQ(api->acked, (std::vector<std::string>{"op1"}));
  EXPECT_EQ(api->count("snapshot"), 1u);
  EXPECT_FALSE(sync->linked());
  sync->uploadSnapshot();
  pass(119s);
  EXPECT_EQ(secondsOf("ops"), (std::vector<std::int64_t>{0})) << "unlinked: the slow pace";
  EXPECT_EQ(api->count("snapshot"), 1u) << "sent while refused, before any link was seen";
  // The 120th second brings the slow round. Its answer says linked, and the snapshot that was held
  // back goes in the same second.
  pass(1s);
  EXPECT_TRUE(sync->linked());
  EXPECT_EQ(secondsOf("snapshot"), (std::vector<std::int64_t>{0, 120}))
      << "the acknowledged outcome goes up once a link is seen";
}

TEST_F(PostbusClientParts, AnAccountAnotherDeviceStoredReplacesTheOldOneAndItsCode) {
  open(study("geheim"));
  sync->start();
  testing::spin();
  sync->newCode();
  testing::spin();
  ASSERT_TRUE(sync->code());
  // Taken after the code was made, so the extra round below comes from the change of account.
  const std::size_t rounds = api->count("ops");

  elsewhere(study("ander-geheim"));
  EXPECT_FALSE(sync->code()) << "a code of the old account";
  ASSERT_EQ(api->count("ops"), rounds + 1) << "a round with the new account at once";
  EXPECT_EQ(api->of("ops").back().secret, "ander-geheim");
  EXPECT_FALSE(sync->links());
}

TEST_F(PostbusClientParts, UnlinkingAnAssistantTheServerNoLongerKnowsShowsTheListAsItIs) {
  open(study("geheim"));
  api->linked = {PostbusLink{"L1", "Claude", 0}, PostbusLink{"L2", "Andere", 0}};
  sync->start();
  sync->loadLinks();
  testing::spin();
  ASSERT_EQ(sync->links()->size(), 2u);

  // The server has already lost L1 and refuses with 404. A refusal carries no list, so the single
  // entry seen afterwards must come from asking for the links again.
  api->onUnlink = [this] {
    api->linked = {PostbusLink{"L2", "Andere", 0}};
    return refusal<std::vector<PostbusLink>>(404);
  };
  sync->unlink(sync->links()->front());
  testing::spin();
  EXPECT_FALSE(sync->message());
  ASSERT_EQ(sync->links()->size(), 1u);
  EXPECT_EQ(sync->links()->front().id, "L2");
  EXPECT_TRUE(sync->linked());

  // A 500 does not tell that the link is gone, so this time the user gets a message.
  api->onUnlink = [] { return refusal<std::vector<PostbusLink>>(500); };
  sync->unlink(sync->links()->front());
  testing::spin();
  ASSERT_TRUE(sync->message());
  EXPECT_EQ(*sync->message(), QStringLiteral("Lukt nu niet."));
}

TEST_F(PostbusClientParts, AChangeWaitingForItsUploadGoesAtOnceWhenTheAppIsHidden) {
  open(study("geheim"));
  api->linked = {PostbusLink{"L1", "Claude", 0}};
  sync->start();
  testing::spin();
  EXPECT_EQ(api->count("snapshot"), 0u) << "nothing changed yet";

  elsewhere(study("geheim", Json::array({Json{{"id", "t1"}, {"title", "Lezen"}, {"course_id", "c1"}}})));
  EXPECT_EQ(api->count("snapshot"), 0u) << "a change waits five seconds";
  sync->appHidden();
  testing::spin();
  EXPECT_EQ(api->count("snapshot"), 1u);
  // Ten seconds outlast the five of the original wait; a timer left running would send a second
  // snapshot.
  pass(10s);
  EXPECT_EQ(api->count("snapshot"), 1u) << "the waiting upload went, once";
}

TEST_F(PostbusClientParts, AMissingOperationIsGivenUpAnHourAfterItWasFirstSeenThoughTheAppStartedAgain) {
  open(study("geheim"));
  api->linked = {PostbusLink{"L1", "Claude", 0}};
  // Until it is acknowledged.
  const auto asking = [this] {
    if (!api->acked.empty()) return answer(PostbusOps{true, {}, 0});
    return answer(PostbusOps{true, {operation("lost", "elders")}, 1});
  };
  // The function looks up api when it is called, so it serves the client before the restart and
  // the one after it. The course it names is not in the study, which keeps the operation missing.
  api->onOps = asking;
  sync->start();
  testing::spin();
  pass(50min);
  EXPECT_TRUE(api->acked.empty());

  restart();
  api->onOps = asking;
  sync->start();
  testing::spin();
  pass(9min);
  EXPECT_TRUE(api->acked.empty()) << "held for the hour since it was first seen";
  // 50 + 9 + 5 = 64 minutes. Had the restart lost the moment of first sight, the hour would run
  // until minute 110 and nothing would be acknowledged yet.
  pass(5min);
  ASSERT_EQ(api->acked, (std::vector<std::string>{"lost"}));
  // Giving up takes a round, so it comes a little after the hour. The bounds allow 210 s for that,
  // up to 3810 s, and the clock now stands at 3840 s.
  const std::int64_t given = since(api->of("ack").front().at);
  EXPECT_GE(given, 3600);
  EXPECT_LE(given, 3600 + 180 + 30);
  EXPECT_FALSE(memory->read("postbusMist")) << "nothing is remembered of it";
}

// Both are seconds: the wait the server asks for, and the one the client must keep before its
// second round.
struct LongWait {
  int retryAfter;
  std::int64_t waited;
};

class PostbusRetryAfter : public PostbusClientParts, public ::testing::WithParamInterface<LongWait> {};

// A wait of 10 s is shorter than the usual pace, so 30 s stands; 120 s is kept as asked; 86401 s
// is cut to the 86400 s of a day.
TEST_P(PostbusRetryAfter, ALongerWaitTheServerAsksForIsKeptUpToADay) {
  open(study("geheim"));
  api->onOps = [this] {
    if (api->count("ops") == 1) return refusal<PostbusOps>(429, std::chrono::seconds(GetParam().retryAfter));
    return answer(PostbusOps{});
  };
  sync->start();
  testing::spin();
  // From timer to timer: a day goes by in a few steps.
  while (api->count("ops") < 2) {
    const auto due = folder.time.nextDue();
    // With no timer left a second round cannot come, and the loop would not end.
    ASSERT_TRUE(due) << "no timer left to ask again";
    // Landing exactly on the due moment makes the noted second the one the client chose.
    folder.time.advance(std::chrono::microseconds(*due - folder.time.nowMicros()));
    testing::spin();
  }
  EXPECT_EQ(secondsOf("ops"), (std::vector<std::int64_t>{0, GetParam().waited}));
}

// The last function names each test by its wait, as in RetryAfter120. googletest needs these names
// to be unique, so two rows with the same retryAfter would clash.
INSTANTIATE_TEST_SUITE_P(Waits, PostbusRetryAfter,
                         ::testing::Values(LongWait{10, 30}, LongWait{120, 120}, LongWait{86401, 86400}),
                         [](const ::testing::TestParamInfo<LongWait>& info) {
                           return "RetryAfter" + std::to_string(info.param.retryAfter);
                         });

}  // namespace
}  // namespace vamsu::app
