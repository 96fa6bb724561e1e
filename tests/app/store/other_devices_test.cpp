/*
 * Drives the store with lists of sessions from other devices and checks what it keeps, mirrors,
 * writes to study_sessions and asks of the lock channel. A test sets stored settings and the
 * canned replies in fake.replies before open(), then hands a list to devices().setOtherSessions()
 * and waits for it to finish. The outcome is read from focus(), from the stored settings in memory
 * and from the recorded calls in fake.calls. Those recordings and the stored settings outlive a
 * store, so tests that open several stores clear what the next case must not see.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "tests/app/store/LockFixture.h"

// The other devices' sessions: the oldest running one wins, this device's
// lock core takes over or follows, and a stop made elsewhere ends it here.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

class OtherDevicesTest : public LockMirror {
 protected:
  // Cuts the moment to whole milliseconds and writes it in UTC, the form the started_at and
  // ended_at columns get in these tests.
  std::string iso(Moment at) const {
    return QDateTime::fromMSecsSinceEpoch(microsOf(at) / 1000, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
  }
  // Starts a session that the app alone keeps and hands back a copy, so a test can still use its
  // id and start after the store has dropped it.
  FocusSession startOwn() {
    await(store->focus().startFocus(QStringLiteral("wis")));
    EXPECT_TRUE(store->focus().appOnlySession());
    return *store->focus().appOnlySession();
  }
};

// With equal starts the ids decide. Against "aaa" the session here is dropped and the other one
// mirrored; against "zzz" it stays and nothing is mirrored. In neither case may a study row
// appear.
TEST_F(OtherDevicesTest, OfTwoSessionsStartedInOneMillisecondTheFirstIdAsTextSurvives) {
  struct Case {
    const char* otherId;
    bool ownSurvives;
  };
  for (const Case c : {Case{"aaa", false}, Case{"zzz", true}}) {
    SCOPED_TRACE(c.otherId);
    // The old store goes before the stored session is cleared, so the second case does not open
    // with the session of the first.
    store.reset();
    put("sessie", std::nullopt);
    open();
    const FocusSession own = startOwn();
    run(5min);
    await(store->devices().setOtherSessions({other(c.otherId, "iphone", own.start)}));
    EXPECT_EQ(store->focus().appOnlySession().has_value(), c.ownSurvives);
    EXPECT_EQ(store->focus().mirrorSession().has_value(), !c.ownSurvives);
    EXPECT_TRUE(studyRows().empty()) << "dropped without rows, or still running";
  }
}

// The session here ran 10 minutes before the phone began, and the news arrives 2 minutes later.
// The row must hold 10 minutes and not 12: the time after the phone's start belongs to the
// mirrored session.
TEST_F(OtherDevicesTest, ALaterPhoneSessionEndsTheAppOnlySessionHereAtItsStart) {
  open();
  const FocusSession own = startOwn();
  run(10min);
  // Taken between the two runs, so the end of the own session lies before the moment the list is
  // handed over.
  const Moment phoneStart = focusMoment();
  run(2min);
  await(store->devices().setOtherSessions({other("iphone-2", "iphone", phoneStart)}));
  await(store->ticker().blockChain());
  EXPECT_FALSE(store->focus().appOnlySession());
  ASSERT_TRUE(store->focus().mirrorSession());
  EXPECT_EQ(store->focus().mirrorSession()->id, "iphone-2");
  const auto rows = studyRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["session_id"], own.id.toStdString());
  EXPECT_EQ(rows[0]["minutes"], 10);
  EXPECT_EQ(rows[0]["source"], "mac");
}

// Each case hands over one session and asks whether it is mirrored. The cases sit close to the
// limits: a Mac's beat of 9 minutes passes and one of 11 does not, a start exactly 24 hours ago is
// too old, and a start one minute ahead is too early.
TEST_F(OtherDevicesTest, OnlySessionsThatRunNowAreMirrored) {
  const Moment start = minutesAgo(30);
  struct Case {
    const char* name;
    // A function, so the relative times in a case are worked out when it runs. The shared start is
    // fixed beforehand, because the stored rows must begin at the same moment as the sessions they
    // refer to.
    std::function<FocusSession()> session;
    bool mirrored;
  };
  const std::vector<Case> cases{
      {"runs", [&] { return other("a", "iphone", start); }, true},
      {"ended in the study after 20 s", [&] { return other("ended", "iphone", start); }, false},
      {"a row within 20 s of the start", [&] { return other("early", "iphone", start); }, true},
      {"Mac beat 11 min old",
       [&] {
         auto s = other("b", "mac", start);
         s.beat = minutesAgo(11);
         return s;
       },
       false},
      {"Mac beat 9 min old",
       [&] {
         auto s = other("c", "mac", start);
         s.beat = minutesAgo(9);
         return s;
       },
       true},
      {"countdown over",
       [&] {
         auto s = other("d", "ipad", start);
         s.stopAt = minutesAgo(1);
         return s;
       },
       false},
      {"started a day ago", [&] { return other("e", "iphone", minutesAgo(24 * 60)); }, false},
      {"starts later", [&] { return other("f", "iphone", minutesAgo(-1)); }, false},
  };
  // The rows differ in the session they name and in how long after the start they end. The minutes
  // stay 1, so these cannot explain a different outcome.
  const auto row = [&](const char* id, const char* session, std::chrono::seconds after) {
    return Json{{"id", id}, {"course_id", "wis"}, {"started_at", iso(start)}, {"minutes", 1},
                {"session_id", session}, {"source", "iphone"}, {"ended_at", iso(start + after)}};
  };
  // One second decides: the row ending 21 s after the start ends its session, the row ending at 20
  // s leaves its session running.
  open(Json{{"study_sessions", {row("r1", "ended", 21s), row("r2", "early", 20s)}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    await(store->devices().setOtherSessions({c.session()}));
    EXPECT_EQ(store->focus().mirrorSession().has_value(), c.mirrored);
  }
}

TEST_F(OtherDevicesTest, ASessionTakenOverElsewhereIsDroppedHereWithoutRows) {
  open();
  const FocusSession own = startOwn();
  run(5min);
  // The second argument names sessions taken over elsewhere. Naming the own one drops it with its
  // 5 minutes unrecorded, and its stored copy goes too, so it cannot return at a next start.
  await(store->devices().setOtherSessions({}, {own.id}));
  EXPECT_FALSE(store->focus().appOnlySession());
  EXPECT_TRUE(studyRows().empty());
  EXPECT_FALSE(memory.read("sessie"));
}

// The lock session here began 5 minutes ago and the phone's 15 minutes ago, so the phone's is the
// older. A deelStart in the lock state marks the split case and keeps the take-over call from
// going out.
TEST_F(OtherDevicesTest, ALockSessionHereTakesOverAnOlderOneUnlessItWasSplit) {
  const std::int64_t ownStart = nowMs() - 5 * 60'000;
  // The split case runs first because it expects nothing under "overgenomen"; the other case
  // leaves an entry there.
  for (const bool split : {true, false}) {
    SCOPED_TRACE(split);
    Json state = lockState({{"actief", true}, {"start", ownStart}, {"sessieId", "mac-own"}});
    if (split) state["deelStart"] = ownStart + 60'000;
    fake.replies["staat"] = MethodResult(state);
    // The answer starts 10 minutes before the own session, thus 15 minutes ago, and carries the
    // phone's id: after the take-over the lock core reports the older session as its own.
    fake.replies["overnemen"] = MethodResult(lockState({{"actief", true}, {"start", ownStart - 600'000},
                                                        {"sessieId", "iphone-old"}, {"overgenomen", true}}));
    fake.calls.clear();
    store.reset();
    open();
    await(store->devices().setOtherSessions({other("iphone-old", "iphone", minutesAgo(15))}));
    if (split) {
      EXPECT_EQ(count("overnemen"), 0);
      EXPECT_FALSE(memory.read("overgenomen"));
      continue;
    }
    ASSERT_EQ(count("overnemen"), 1);
    EXPECT_EQ(last("overnemen")->arguments["id"], "iphone-old");
    EXPECT_EQ(memory.read("overgenomen"), (Json{{"dag", "2024-06-10"}, {"ids", {"iphone-old"}}}));
    EXPECT_EQ(store->devices().adoptedToday(), (std::set<QString>{QStringLiteral("iphone-old")}));
    EXPECT_FALSE(store->focus().mirrorSession()) << "this device runs the session now";
  }
}

// The reply to the first take-over is held back, so a second list arrives while the first is still
// being handled. That second call must finish by itself and send no further "overnemen".
TEST_F(OtherDevicesTest, AViewDuringATakeOverSkipsTheTakeOver) {
  const std::int64_t ownStart = nowMs() - 5 * 60'000;
  fake.replies["staat"] = MethodResult(lockState({{"actief", true}, {"start", ownStart}, {"sessieId", "mac-own"}}));
  open();
  std::vector<Responder> held;
  // Replaces the fake's handler but still records into fake.calls, so count() keeps working. Only
  // "overnemen" is left unanswered; other calls get an empty reply at once.
  messenger.setHandler(channels::kLock, [&](const std::string& method, const Json& arguments, Responder r) {
    fake.calls.push_back({method, arguments});
    if (method == "overnemen") {
      held.push_back(std::move(r));
    } else {
      r(MethodResult(Json()));
    }
  });
  fake.calls.clear();
  const auto older = other("iphone-old", "iphone", minutesAgo(15));
  auto first = store->devices().setOtherSessions({older});
  // Lets the call reach the handler, so that the take-over is under way before the second list
  // comes.
  settle();
  EXPECT_TRUE(store->devices().adopting());
  await(store->devices().setOtherSessions({older}));
  EXPECT_EQ(count("overnemen"), 1);
  ASSERT_EQ(held.size(), 1u);
  held[0](MethodResult(Json{{"overgenomen", false}}));
  EXPECT_TRUE(finish(first));
  settle();
  EXPECT_FALSE(store->devices().adopting());
  EXPECT_FALSE(memory.read("overgenomen")) << "not taken over: nothing remembered";
  // The handler refers to the local list of held replies, so it is taken away before that list is
  // destroyed.
  messenger.setHandler(channels::kLock, nullptr);
}

// A "volg" call needs three things here: cloud sync switched on, records that were read
// completely, and a lead that differs from the one sent last.
TEST_F(OtherDevicesTest, FollowingSendsOnlyChangesAndNeverOnStaleRecords) {
  put("icloud", Json(true));
  open();
  ASSERT_TRUE(store->settings().cloudSync());
  fake.replies["volg"] = MethodResult(lockState({{"volg", "iphone"}}));
  const auto phone = other("iphone-1", "iphone", minutesAgo(3));
  await(store->devices().setOtherSessions({phone}));
  EXPECT_EQ(count("volg"), 0) << "records not read completely yet";

  store->devices().othersRead();
  settle();
  ASSERT_EQ(count("volg"), 1);
  EXPECT_EQ(last("volg")->arguments["toestel"], "iphone");
  EXPECT_EQ(last("volg")->arguments["sessie"]["id"], "iphone-1");
  await(store->devices().syncFollow());
  EXPECT_EQ(count("volg"), 1) << "an unchanged lead";

  store->devices().othersStale();
  auto moved = phone;
  // Another course makes this a changed lead, which would be sent if the records were not stale.
  moved.courseId = QStringLiteral("bio");
  await(store->devices().setOtherSessions({moved}));
  await(store->devices().syncFollow());
  EXPECT_EQ(count("volg"), 1) << "stale records decide nothing";

  // Switching cloud sync off sends one last "volg" with an empty device and no session, which ends
  // the following, and the mirrored session disappears.
  fake.replies["volg"] = MethodResult(lockState());
  await(store->settings().setCloudSync(false));
  ASSERT_EQ(count("volg"), 2);
  EXPECT_EQ(last("volg")->arguments, (Json{{"toestel", ""}}));
  EXPECT_FALSE(store->focus().mirrorSession());
}

// The lock state lists iphone-1 under vrijgemaakt, so it is not followed although sync is on and
// the records are read.
TEST_F(OtherDevicesTest, AFreedLeadIsNotFollowedAndFreedSessionsAreForgottenOnlyWhenGone) {
  put("icloud", Json(true));
  const Json freed = Json::array({Json{{"sessie", "iphone-1"}, {"op", nowMs() - 1000}}});
  fake.replies["staat"] = MethodResult(lockState({{"vrijgemaakt", freed}}));
  open();
  await(store->devices().setOtherSessions({other("iphone-1", "iphone", minutesAgo(3))}));
  store->devices().othersRead();
  settle();
  EXPECT_EQ(count("volg"), 0) << "the user freed this device from that session";
  ASSERT_EQ(store->devices().followStops().size(), 1u);

  // The argument holds the sessions that still run. While iphone-1 is among them its entry must
  // stay, or the device would follow it again; once it is missing, the remaining ids go out as
  // lopend.
  await(store->devices().forgetFreed({QStringLiteral("iphone-1"), QStringLiteral("ipad-9")}));
  EXPECT_EQ(count("vrijVergeten"), 0);
  fake.replies["vrijVergeten"] = MethodResult(lockState());
  await(store->devices().forgetFreed({QStringLiteral("ipad-9")}));
  ASSERT_EQ(count("vrijVergeten"), 1);
  EXPECT_EQ(last("vrijVergeten")->arguments, (Json{{"lopend", {"ipad-9"}}}));
  EXPECT_TRUE(store->devices().followStops().empty());
}

TEST_F(OtherDevicesTest, AStopMadeElsewhereGoesToTheLockCoreAndRefreshes) {
  fake.replies["staat"] = MethodResult(lockState({{"actief", true}, {"start", nowMs() - 60'000}}));
  open();
  // Opening already reads the lock state, so the refresh is counted from here.
  const long reads = count("staat");
  fake.replies["stopElders"] = MethodResult(lockState());
  const Moment at = minutesAgo(1);
  await(store->devices().stopFromElsewhere(QStringLiteral("mac-own"), at));
  ASSERT_EQ(count("stopElders"), 1);
  const Json& args = last("stopElders")->arguments;
  EXPECT_EQ(args["sessie"], "mac-own");
  // The type has its own check because get<double>() would accept an integer as well.
  EXPECT_TRUE(args["op"].is_number_float());
  EXPECT_EQ(args["op"].get<double>(), double(microsOf(at) / 1000));
  EXPECT_EQ(count("staat"), reads + 1);
}

}  // namespace
}  // namespace vamsu::app
