/*
 * Tests how the store mirrors the lock core, with a fake channel for the core and a fake clock for
 * the timers. A test puts the core's answers in fake.replies, opens the store or refreshes it, and
 * then counts the calls made or looks at the mirrored state. Opening already reads "staat", so a
 * reply meant for that first read has to be set before it. Several setting calls are answered with
 * a whole lock state as well, and the mirror takes that over just like a polled one.
 */
#include <gtest/gtest.h>
#include "app/data/store/parent/ParentMode.h"

#include "tests/app/store/LockFixture.h"

// The lock-state mirror: the poll, the routine end, what each new state
// brings, the state the screens see and the touchpoint switch.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

// ---- poll and mirror ---------------------------------------------------------

TEST_F(LockMirror, RefreshesEveryTwentySecondsAndOnEveryResume) {
  fake.replies["staat"] = MethodResult(lockState());
  open();
  // Opening reads the state itself, so the test counts from here.
  const long first = count("staat");
  run(19s);
  EXPECT_EQ(count("staat"), first);
  run(1s);
  EXPECT_EQ(count("staat"), first + 1);
  run(40s);
  // Forty seconds hold two more polls, which makes three with the one at 20 seconds.
  EXPECT_EQ(count("staat"), first + 3);
  // A resume reads at once, without waiting for the next poll.
  store->lockBridge().appResumed();
  settle();
  EXPECT_EQ(count("staat"), first + 4);
}

// The do-not-disturb sync as the store uses it.
struct DndSeen final : LockBridge::DndAccess {
  Future<bool> check() override { return Future<bool>::ready(true); }
  void linkShown() override {}
  // Noted in the same list as the lifecycle calls, so that their order can be checked too.
  void observe(const ZuveziState& state) override { steps.push_back(state.dnd ? "observe on" : "observe off"); }
  void resumed() override { steps.push_back("resumed"); }
  void hidden() override { steps.push_back("hidden"); }
  std::vector<std::string> steps;
};

TEST_F(LockMirror, TheDoNotDisturbSyncSeesEveryStateAndTheLifecycle) {
  fake.replies["staat"] = MethodResult(lockState({{"nietStoren", true}}));
  open();
  DndSeen dnd;
  // Set after opening, so the states read while opening are not among the steps.
  store->lockBridge().setDndAccess(&dnd);
  store->lockBridge().appHidden();
  store->lockBridge().appResumed();
  settle();
  // The resume is passed on before the state that it causes to be read.
  EXPECT_EQ(dnd.steps, (std::vector<std::string>{"hidden", "resumed", "observe on"}));
  // The store outlives this local object, so it has to let go of the pointer first.
  store->lockBridge().setDndAccess(nullptr);
}

TEST_F(LockMirror, AFailedOrEmptyReadKeepsTheMirrorAndTheRestOfTheRefreshRuns) {
  fake.replies["staat"] = MethodResult(lockState({{"blok", 40}}));
  open();
  ASSERT_TRUE(store->lockBridge().lockState());
  // A copy, since the refreshes below could change the mirror itself.
  const ZuveziState before = *store->lockBridge().lockState();
  // First an answer without content, then an error; neither may clear or alter the mirror.
  for (const MethodResult& reply : {MethodResult(Json()), MethodResult(MethodError{"kapot", "stuk", Json()})}) {
    fake.replies["staat"] = reply;
    // Makes the count below stand for this one refresh.
    fake.calls.clear();
    await(store->lockBridge().refreshZuvezi());
    ASSERT_TRUE(store->lockBridge().lockState());
    EXPECT_EQ(*store->lockBridge().lockState(), before);
    EXPECT_EQ(count("sessies"), 1) << "the finished sessions are still read";
  }
}

TEST_F(LockMirror, ARoutineLockEndingWithinADayBringsARefreshOneSecondAfterItsEnd) {
  // Opens a fresh store on a state with or without a routine lock and returns how many timers
  // wait. One more than the count without a lock means a refresh is planned for its end.
  const auto timersWith = [&](std::optional<std::chrono::seconds> endsIn) {
    Json state = lockState();
    if (endsIn) state["routineSlot"] = {{"sinds", nowMs() - 60'000}, {"tot", nowMs() + endsIn->count() * 1000}};
    fake.replies["staat"] = MethodResult(state);
    store.reset();
    open();
    return folder.time.pendingTimers();
  };
  const std::size_t base = timersWith(std::nullopt);
  EXPECT_EQ(timersWith(25h), base) << "a day ahead is left to the poll";
  EXPECT_EQ(timersWith(-1min), base) << "an end that passed";
  ASSERT_EQ(timersWith(10min), base + 1);

  // Off the poll's beat: the lock ends 10 min after a moment 10 s in, so
  // the poll at 600 s still sees it ahead.
  timersWith(std::nullopt);
  // The lock will end at 610 seconds after opening, between the polls at 600 and 620, so a read at
  // 611 can only come from its own timer.
  run(10s);
  fake.replies["staat"] = MethodResult(lockState(
      {{"routineSlot", {{"sinds", nowMs() - 60'000}, {"tot", nowMs() + 600'000}}}}));
  await(store->lockBridge().refreshZuvezi());
  // The polls' reads come in before the end draws near, as they would in a
  // running app: a read still on its way holds the next poll back.
  run(590s);
  // Now at 610.5 seconds. The next step reaches 610.9, still too early, and the last one 611.1,
  // just past the planned second.
  run(10s + 500ms);
  const long atEnd = count("staat");
  run(400ms);
  EXPECT_EQ(count("staat"), atEnd);
  run(200ms);
  EXPECT_EQ(count("staat"), atEnd + 1);
}

TEST_F(LockMirror, ALongCountdownReadWhileNoSessionRunsIsSetBack) {
  fake.replies["staat"] = MethodResult(lockState({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 900}}}}}}));
  open();
  // The store sends this by itself while opening: the 900 minutes it read go back to the core as
  // 775, with the kind unchanged.
  const auto* set = last("instellen");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->arguments["einde"], (Json{{"soort", "af"}, {"minuten", 775}}));
}

TEST_F(LockMirror, ANewSessionAsksForItsNotificationsOnce) {
  fake.replies["staat"] = MethodResult(lockState());
  open();
  EXPECT_EQ(count("seintjes"), 0);
  const std::int64_t start = nowMs() - 60'000;
  fake.replies["staat"] = MethodResult(lockState({{"actief", true}, {"start", start}}));
  // The same start is read three times and still counts as one session.
  for (int i = 0; i < 3; ++i) await(store->lockBridge().refreshZuvezi());
  EXPECT_EQ(count("seintjes"), 1);
  // A start five seconds later is enough to make it a new session.
  fake.replies["staat"] = MethodResult(lockState({{"actief", true}, {"start", start + 5000}}));
  await(store->lockBridge().refreshZuvezi());
  EXPECT_EQ(count("seintjes"), 2);
}

TEST_F(LockMirror, RepliesThatArriveOutOfOrderLeaveTheStateOfTheLastReply) {
  fake.replies["staat"] = MethodResult(lockState());
  open();
  // The lock core answers the two calls only when told, in reverse order.
  std::vector<std::pair<bool, Responder>> held;
  messenger.setHandler(channels::kLock, [&](const std::string& method, const Json& arguments, Responder r) {
    if (method == "nietStoren") {
      // Kept with the value it was sent with, so the test can answer the calls in the order it
      // wants.
      held.emplace_back(arguments["aan"].get<bool>(), std::move(r));
    } else {
      // Other calls get an empty answer at once, so that only the two under test stay open.
      r(MethodResult(Json()));
    }
  });
  store->lockCalls().setDnd(true);
  // Neither call is awaited, because their replies come only further down.
  store->lockCalls().setDnd(false);
  settle();
  ASSERT_EQ(held.size(), 2u);
  // The second call is answered first. The first call's "on" then arrives last and wins, so the
  // order of replies decides, not the order of calls.
  held[1].second(MethodResult(lockState({{"nietStoren", false}})));
  held[0].second(MethodResult(lockState({{"nietStoren", true}})));
  settle();
  EXPECT_TRUE(store->lockBridge().lockState()->dnd) << "the reply that came last holds";
  // The handler refers to the local list of held calls, so it is taken away before that list goes.
  messenger.setHandler(channels::kLock, nullptr);
}

// Every moment at which some timer of the store fired.
class WakeCounter final : public TimerSource {
 public:
  explicit WakeCounter(testing::FakeTime& time) : time_(time) {}
  // Passes the timer on to the fake time and notes the moment just before it fires. The moments
  // form a set, so several timers in the same microsecond count as one wake-up.
  TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    return time_.start(delay, [this, fire = std::move(fire)] {
      wakes.insert(time_.nowMicros());
      fire();
    });
  }
  // The ids come from the fake time, so they can be handed back to it unchanged.
  void cancel(TimerId id) override { time_.cancel(id); }
  std::set<std::int64_t> wakes;

 private:
  testing::FakeTime& time_;
};

TEST_F(LockMirror, WithASessionRunningTheAppWakesAtMostOnceASecond) {
  WakeCounter counter(folder.time);
  // Timers counted from a moment on a whole second would land on whole seconds anyway, and the
  // check at the end would prove nothing.
  folder.time.setMicros(folder.time.nowMicros() + 400'000);  // not on a whole second
  const std::int64_t start = nowMs() - 60'000;
  // A routine lock ending on a whole minute, as routines do.
  const std::int64_t routineEnd = (nowMs() / 60'000 + 1) * 60'000;
  fake.replies["staat"] = MethodResult(lockState(
      {{"actief", true}, {"start", start}, {"routineSlot", {{"sinds", start}, {"tot", routineEnd}}}}));
  open(Json::object(), &counter);
  const long reads = count("staat");
  const std::int64_t from = folder.time.nowMicros();
  for (int i = 0; i < 120; ++i) run(1s);
  // Two minutes hold six polls of twenty seconds. Without this check a store that did nothing
  // would pass as well.
  EXPECT_GE(count("staat") - reads, 6) << "the poll and the routine end ran";
  // One wake-up for each of the 120 seconds at most, however many timers share it.
  EXPECT_LE(counter.wakes.size(), 120u);
  for (const std::int64_t at : counter.wakes) {
    EXPECT_GT(at, from);
    EXPECT_EQ(at % 1'000'000, 0) << "every wake-up falls on the ticker's whole second";
  }
  // The counter is a local that the store's timers still point to, so the store goes first.
  store.reset();  // it cancels its timers on the counter
}

// ---- the state the screens see -------------------------------------------------

TEST_F(LockMirror, APhoneSessionReadsAsARunningLockAndATabletsDoesNot) {
  open();  // "staat" answers nothing
  // With no state from the lock core, what zuvezi() returns below can only come from the other
  // device's session.
  ASSERT_FALSE(store->lockBridge().lockState());
  await(store->devices().setOtherSessions({other("iphone-1", "iphone", minutesAgo(5))}));
  ASSERT_TRUE(store->focus().mirrorSession());
  const auto seen = store->lockBridge().zuvezi();
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->active);
  EXPECT_EQ(seen->permission, "ja");
  EXPECT_EQ(seen->sessionId, "iphone-1");
  EXPECT_FALSE(seen->nfc);

  // This replaces the phone's session. The tablet's is still mirrored as a focus session, but it
  // gives no lock state.
  await(store->devices().setOtherSessions({other("ipad-1", "ipad", minutesAgo(5))}));
  ASSERT_TRUE(store->focus().mirrorSession());
  EXPECT_FALSE(store->lockBridge().zuvezi());
}

// ---- the touchpoint switch ---------------------------------------------------------

TEST_F(LockMirror, TouchingInWithoutAPointAndNoPointAtHandIsNotedOnce) {
  fake.replies["staat"] = MethodResult(
      lockState({{"zonderTikpunt", true}, {"uittikkenMetTikpunt", false}, {"apparaat", false}}));
  open();
  EXPECT_EQ(memory.read("zonderGeprobeerd"), Json(true));
  // Takes the note away by hand: the same state read again must not bring it back.
  put("zonderGeprobeerd", std::nullopt);
  settle();
  await(store->lockBridge().refreshZuvezi());
  EXPECT_FALSE(memory.read("zonderGeprobeerd")) << "noted once";

  fake.replies["staat"] = MethodResult(lockState({{"zonderTikpunt", false}}));
  await(store->lockBridge().refreshZuvezi());
  EXPECT_FALSE(store->tagSwitch().tagSwitchTried()) << "touching in without a point went off";
}

TEST_F(LockMirror, AnAcceptedSwitchTurnsTouchingInFromTheAppOffOnceTheSettingsAreFree) {
  // The note that touching in with a point was tried, put there before opening so that the offer
  // is made.
  put("zonderGeprobeerd", Json(true));
  const Json withoutPoint = lockState({{"zonderTikpunt", true}, {"apparaat", true}});
  fake.replies["staat"] = MethodResult(withoutPoint);
  open();
  ASSERT_TRUE(store->tagSwitch().tagSwitchOffer());

  // A parent code, as parent mode keeps it.
  put("oudermodus", Json{{"zout", "AAAAAAAAAAAAAAAAAAAAAA=="}, {"code", "00"}});
  // The code was written straight into memory while the store was already open, so parent mode has
  // to read it again.
  store->parentMode().load();
  ASSERT_TRUE(store->parentMode().codeSet());
  EXPECT_FALSE(store->tagSwitch().tagSwitchOffer()) << "not with a parent code";
  // The code would go on blocking the offer, so it is removed before the answer is given.
  await(store->parentMode().turnOff());

  // The lock core still says on: the switch waits for a later state.
  fake.replies["zonderTikpunt"] = MethodResult(withoutPoint);
  await(store->tagSwitch().answerTagSwitch(true));
  ASSERT_EQ(count("zonderTikpunt"), 1);
  EXPECT_EQ(last("zonderTikpunt")->arguments, (Json{{"aan", false}}));
  EXPECT_FALSE(memory.read("zonderGeprobeerd"));
  // The reply still had the setting on, so the accepted switch is remembered for later and no new
  // offer is made.
  EXPECT_EQ(memory.read("metTikpuntStraks"), Json(true));
  EXPECT_FALSE(store->tagSwitch().tagSwitchOffer());

  fake.replies["zonderTikpunt"] = MethodResult(lockState({{"zonderTikpunt", false}, {"apparaat", true}}));
  // "staat" still says on, so this refresh sends the remembered switch a second time. Its reply
  // says off, and only then is the memory cleared.
  await(store->lockBridge().refreshZuvezi());
  EXPECT_EQ(count("zonderTikpunt"), 2);
  EXPECT_FALSE(memory.read("metTikpuntStraks"));
  EXPECT_FALSE(store->tagSwitch().tagSwitchLater());
  // This comes from the reply to the switch, since the polled state still had the setting on.
  EXPECT_FALSE(store->lockBridge().lockState()->withoutPoint);
}

TEST_F(LockMirror, TheSwitchWaitsWhileARoutineLockHoldsTheSettings) {
  // A switch accepted earlier and still waiting when the store opens.
  put("metTikpuntStraks", Json(true));
  fake.replies["staat"] = MethodResult(lockState(
      {{"zonderTikpunt", true}, {"routineSlot", {{"sinds", nowMs() - 60'000}, {"tot", nowMs() + 3'600'000}}}}));
  open();
  // The routine lock began a minute ago and has an hour to go, so opening sends nothing.
  EXPECT_EQ(count("zonderTikpunt"), 0);
  fake.replies["staat"] = MethodResult(lockState({{"zonderTikpunt", true}}));
  fake.replies["zonderTikpunt"] = MethodResult(lockState());
  // The lock is gone from the state, so the waiting switch goes out within this same refresh.
  await(store->lockBridge().refreshZuvezi());
  EXPECT_EQ(count("zonderTikpunt"), 1);
  EXPECT_FALSE(memory.read("metTikpuntStraks"));
}

// ---- small settings ---------------------------------------------------------------

TEST_F(LockMirror, TableSeenOnlyWithTheLockCoreInUse) {
  open();
  // No state has come in yet, so the call is not passed on.
  await(store->lockCalls().tableSeen());
  EXPECT_EQ(count("tafelGezien"), 0);
  fake.replies["staat"] = MethodResult(lockState());
  await(store->lockBridge().refreshZuvezi());
  fake.replies["tafelGezien"] = MethodResult(lockState({{"blok", 30}}));
  await(store->lockCalls().tableSeen());
  EXPECT_EQ(count("tafelGezien"), 1);
  // The mirror takes the block length from the reply to this call, without another read of
  // "staat".
  EXPECT_EQ(store->lockBridge().lockState()->block, 30);
}

// ---- under the test marker -----------------------------------------------------------

TEST_F(LockMirror, UnderTheTestMarkerNothingPollsOrCalls) {
  // Set before opening, because opening would otherwise read the state and start the poll.
  env.set("VAMSU_TEST", "true");
  fake.replies["staat"] = MethodResult(lockState());
  open();
  store->lockBridge().appResumed();
  run(1min);
  store->devices().othersRead();
  await(store->devices().syncFollow());
  await(store->devices().forgetFreed({}));
  // The awaited calls still have to finish under the marker, only without reaching the lock core.
  await(store->devices().stopFromElsewhere(QStringLiteral("x"), minutesAgo(1)));
  EXPECT_TRUE(fake.calls.empty());
  // No timer at all is left waiting, so the poll was never started rather than merely skipped.
  EXPECT_EQ(folder.time.pendingTimers(), 0u);
}

}  // namespace
}  // namespace vamsu::app
