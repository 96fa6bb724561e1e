/*
 * Runs an AppStore against a scripted lock core and checks both the messages the store sends and
 * what it keeps from the answers. A test puts answers in fake.replies, lets open() load the store
 * and finish its first exchange, then acts on the store and reads fake.calls. An answer that
 * loading must see has to be set before open(). Calls pile up over a whole test, so a test that
 * counts the calls of one action clears the list just before it.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"
#include "tests/app/lock/FakeLock.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"

// The lock-core road: a scripted lock core answers on "vamsu/zuvezi" and
// the store forwards every action to it.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::FakeLock;
using testing::finish;
using testing::spin;
using testing::StudyFolder;

// Members are destroyed in reverse order, so the order of the fields matters: fake holds on to
// messenger, memory reads folder, and store works on *backend.
class FocusLockRoad : public ::testing::Test {
 protected:
  // The messenger has to be current before open() builds the store, since the store's messages
  // must arrive at the one that fake answers on.
  void SetUp() override {
    useAppLocale("nl");
    env.unset("VAMSU_TEST");
    ZuveziState::resetPlatform();
    Messenger::setCurrent(&messenger);
  }
  // The store goes first, while its messenger is still current. After that the global pointer is
  // cleared, so it doesn't outlive the fixture's messenger.
  void TearDown() override {
    store.reset();
    Messenger::setCurrent(nullptr);
    ZuveziState::resetPlatform();
  }

  // Keys in extra are added or replace a base value whole; nested objects are not merged.
  Json lockState(Json extra = Json::object()) {
    Json state{{"mac", true}, {"nfc", true}, {"toestemming", "ja"}, {"slotKan", true}};
    for (auto& [key, value] : extra.items()) state[key] = value;
    return state;
  }

  // Default tables are filled in only when the key is absent, so an empty "programs" array stays
  // empty and gives a study without a program. It returns void because ASSERT_TRUE can only be
  // used in such functions.
  void open(Json tables = Json::object()) {
    if (!tables.contains("programs")) tables["programs"] = Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}});
    if (!tables.contains("courses")) {
      tables["courses"] = Json::array({Json{{"id", "wis"}, {"name", "Wiskunde"}, {"sort", 1}}});
    }
    // The rows must be on disk before the backend opens the folder and the store loads from it.
    folder.write(tables);
    backend = folder.openBackend();
    store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    ASSERT_TRUE(finish(store->loadAll()));
    settleAll();
  }

  // Lets follow-up work run that no future reports on. Checks that a message was not sent lean on
  // this as well, as they would otherwise pass merely by looking too early.
  void settleAll() {
    for (int i = 0; i < 20; ++i) spin(5);
  }

  template <typename T>
  T await(Future<T> f) {
    // EXPECT rather than ASSERT, because a function that returns a value can't use the fatal form.
    EXPECT_TRUE(finish(f));
    settleAll();
    return f.value();
  }

  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& call : fake.calls) out.push_back(call.method);
    return out;
  }
  // Searches from the newest call back and gives null when there is none. The pointer points into
  // fake.calls, so it is stale once that list is cleared.
  const FakeLock::Call* last(const std::string& method) const {
    for (auto it = fake.calls.rbegin(); it != fake.calls.rend(); ++it) {
      if (it->method == method) return &*it;
    }
    return nullptr;
  }
  long count(const std::string& method) const {
    return std::count_if(fake.calls.begin(), fake.calls.end(), [&](const auto& c) { return c.method == method; });
  }

  testing::ScopedEnv env;
  Messenger messenger;
  FakeLock fake{messenger};
  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<AppStore> store;
};

TEST_F(FocusLockRoad, StartCarriesCourseTaskAndLockAndSoftOnlyWhenSoft) {
  fake.replies["staat"] = MethodResult(lockState());
  open(Json{{"tasks", {Json{{"id", "t1"}, {"title", "Som"}, {"course_id", "wis"}}}}});
  ASSERT_TRUE(store->lockBridge().lockInUse());

  // No course is passed: "wis" comes from the task's course_id, and "Wiskunde" from the course
  // row.
  await(store->focus().startFocus(std::nullopt, (*store->tasks())[0], true));
  const auto* start = last("start");
  ASSERT_TRUE(start);
  // The whole object is compared, so a stray "zacht" key would fail here.
  EXPECT_EQ(start->arguments,
            (Json{{"vakId", "wis"}, {"vak", "Wiskunde"}, {"taakId", "t1"}, {"taak", "Som"}, {"slot", true}}))
      << "no soft start without touching in from the app";
  EXPECT_FALSE(store->focus().appOnlySession()) << "the lock core runs it";

  // A changed answer reaches the store only with the next refresh, hence the explicit call before
  // starting again.
  fake.replies["staat"] = MethodResult(lockState({{"zonderTikpunt", true}, {"slotKanZonder", true}, {"apparaat", true}}));
  await(store->lockBridge().refreshZuvezi());
  ASSERT_TRUE(store->lockBridge().lockState()->appTapOn());
  await(store->focus().startFocus(QStringLiteral("wis"), std::nullopt, true));
  // The default false makes a missing key fail the comparison.
  EXPECT_EQ(last("start")->arguments.value("zacht", false), true);
}

// The running session was started by "tik" half an hour ago, so the store itself answers "slot"
// and no "stop" goes out.
TEST_F(FocusLockRoad, AStopThatOnlyATouchMayMakeSendsNothing) {
  const std::int64_t startMs = folder.time.nowMillis() - 30 * 60'000;
  fake.replies["staat"] = MethodResult(lockState({{"actief", true}, {"start", startMs}, {"bron", "tik"}}));
  open();
  ASSERT_TRUE(store->focus().focusRunning());
  fake.calls.clear();
  const StopResult r = await(store->focus().stopFocus());
  EXPECT_EQ(r.outcome, "slot");
  EXPECT_EQ(count("stop"), 0);
}

// Having no state is not taken as having no session: the message still goes out, and the 12
// minutes come from its answer.
TEST_F(FocusLockRoad, StopWithoutAnyStateStillAsksTheLockCore) {
  open();  // "staat" answers nothing
  ASSERT_FALSE(store->lockBridge().lockState());
  fake.replies["stop"] = MethodResult(Json{{"vak", "Wiskunde"}, {"minuten", 12}, {"uitkomst", "gestopt"}});
  fake.calls.clear();
  const StopResult r = await(store->focus().stopFocus());
  EXPECT_EQ(count("stop"), 1);
  EXPECT_EQ(r.minutes, 12);
}

TEST_F(FocusLockRoad, FinishedSessionsBecomeRowsAndAreConfirmed) {
  const auto session = [](const char* id, int minutes, const char* start) {
    // parseMoment counts in microseconds and the lock core in milliseconds, hence the division by
    // 1000.
    return Json{{"id", id}, {"start", *parseMoment(start) / 1000}, {"minuten", minutes}, {"vak", "wis"},
                {"sessie", std::string("s-") + id}};
  };
  fake.replies["staat"] = MethodResult(lockState());
  fake.replies["sessies"] = MethodResult(Json::array(
      {session("a", 25, "2024-06-10T06:00:00Z"), session("b", 0, "2024-06-10T06:30:00Z"),
       session("c", 15, "2024-06-10T07:00:00Z")}));
  open();
  const auto* handled = last("verwerkt");
  ASSERT_TRUE(handled);
  // Session b has 0 minutes and gets no row, yet it is confirmed along with the others.
  EXPECT_EQ(handled->arguments, (Json{{"ids", {"a", "b", "c"}}}));
  const Json rows = folder.stored()["study_sessions"];
  ASSERT_EQ(rows.size(), 2u) << "no row for 0 minutes";
  EXPECT_EQ(rows[0]["source"], "mac");
  EXPECT_EQ(rows[0]["course_id"], "wis");

  // Stored once, also when the lock core sends them again.
  fake.calls.clear();
  await(store->lockBridge().refreshZuvezi());
  EXPECT_EQ(folder.stored()["study_sessions"].size(), 2u);
  EXPECT_EQ(last("verwerkt")->arguments, (Json{{"ids", {"a", "b", "c"}}}));
}

TEST_F(FocusLockRoad, AFailingSessionAndThoseAfterItAreNotConfirmed) {
  testing::FailingFileSystem failing;
  folder.services.files = &failing;
  fake.replies["staat"] = MethodResult(lockState());
  open();
  // Set after open(), so the refresh below is the first to see these sessions. With writes
  // failing, a still passes because 0 minutes need no row, b fails on its row, and c comes after
  // the failure, which leaves only a confirmed.
  fake.replies["sessies"] = MethodResult(Json::array(
      {Json{{"id", "a"}, {"start", folder.time.nowMillis() - 3'600'000}, {"minuten", 0}},
       Json{{"id", "b"}, {"start", folder.time.nowMillis() - 1'800'000}, {"minuten", 20}},
       Json{{"id", "c"}, {"start", folder.time.nowMillis() - 900'000}, {"minuten", 10}}}));
  failing.failWhen = [](const std::string& operation, const QString& path) {
    return operation == "write" && path.contains(QStringLiteral("vamsu"));
  };
  fake.calls.clear();
  await(store->lockBridge().refreshZuvezi());
  ASSERT_TRUE(last("verwerkt"));
  EXPECT_EQ(last("verwerkt")->arguments, (Json{{"ids", {"a"}}}));
}

// Three requests made during a running pass are merged into one: 1 + 1 gives 2 "staat" calls, not
// 4. Once that is over, a new request gets its own pass, the third.
TEST_F(FocusLockRoad, RequestsDuringARefreshCauseExactlyOneMorePass) {
  fake.replies["staat"] = MethodResult(lockState());
  open();
  fake.calls.clear();
  const Future<Done> first = store->lockBridge().refreshZuvezi();
  for (int i = 0; i < 3; ++i) store->lockBridge().refreshZuvezi();
  await(first);
  EXPECT_EQ(count("staat"), 2);
  await(store->lockBridge().refreshZuvezi());
  EXPECT_EQ(count("staat"), 3);
}

TEST_F(FocusLockRoad, ThePlanGoesOutOnlyForALoadedStudyThatIsSetUp) {
  fake.replies["staat"] = MethodResult(lockState());
  open(Json{{"programs", Json::array()}});
  EXPECT_EQ(count("plan"), 0);
  // The old store has to go before the second open() replaces the backend it works on.
  store.reset();
  fake.calls.clear();
  open();
  const auto* plan = last("plan");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->arguments["vakId"], "wis");
  EXPECT_EQ(plan->arguments["standaardNaam"], "Wiskunde");
  EXPECT_EQ(plan->arguments["tot"], microsOf(FocusChoice::planCourseForever()) / 1000);
}

TEST_F(FocusLockRoad, AStartWhileAnotherDeviceIsFollowedIsRefused) {
  struct Case {
    const char* lang;
    const char* device;
    const char* text;
  };
  const Case cases[] = {
      {"nl", "iphone", "Je bent ingetikt op je iPhone. Uittikken kan daar, of hier in TIRLU met je tikpunt."},
      {"en", "iphone", "You’re touched in on your iPhone. Touch out there, or here in TIRLU with your touchpoint."},
      {"de", "mac", "Du bist auf deinem Computer angetippt. Tippe dort wieder an, oder hier in TIRLU mit deinem "
                    "Tipp-Punkt."},
      {"fr", "ipad", "Vous êtes badgé sur votre iPad. Badgez pour sortir là-bas, ou ici dans TIRLU avec votre "
                     "balise."},
  };
  for (const Case& c : cases) {
    // The language is set before the store is opened anew, so each round starts clean with its own
    // text.
    useAppLocale(QString::fromLatin1(c.lang));
    store.reset();
    fake.replies["staat"] = MethodResult(Json{{"mac", true}, {"nfc", false}, {"volg", c.device}});
    open();
    fake.calls.clear();
    await(store->focus().startFocus(QStringLiteral("wis")));
    ASSERT_TRUE(store->error()) << c.device;
    EXPECT_EQ(store->error()->toStdString(), c.text);
    EXPECT_FALSE(store->focus().focusRunning());
    EXPECT_EQ(count("start"), 0);
    // The refusal must not leave a session of the app's own in memory either.
    EXPECT_FALSE(memory.read("sessie"));
  }
}

// The 40 under "plan" becomes the block length in use and is also written to the device's memory.
TEST_F(FocusLockRoad, ABlockLengthOfTheLockStateIsTaken) {
  fake.replies["staat"] = MethodResult(lockState({{"plan", {{"blok", 40}}}}));
  open();
  EXPECT_EQ(store->lengths().blockMinutes(), 40);
  EXPECT_EQ(memory.read("bloklengte"), Json(40));
}

}  // namespace
}  // namespace vamsu::app
