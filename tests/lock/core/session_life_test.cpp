// The life cycle of a lock session over a real preferences file, with fake
// clocks and a planning that records what it is asked.
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

#include "tests/lock/core/CoreFixture.h"
#include "tests/lock/core/FileWrites.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::FileWrites;
using testing::minutes;
using testing::PlanningCall;
using Calls = std::vector<PlanningCall>;

// Begins with the wall clock at now. Tests in which the present matters move the wall clock and
// the boot clock by the same amount, because a difference between them counts as a moved wall
// clock.
class SessionLifeTest : public CoreFixture {
 protected:
  const Date now = dateAt("2024-05-10T14:00:00+02:00");

  SessionLifeTest() { setWall(now); }

  // Sets the default lengths in minutes. Begin copies them into keys of the session, so a later
  // change here does not reach a session that has its own lengths.
  void planBlocks(std::int64_t block, std::int64_t pause) {
    core.defaults.set(keys::planBlock, block);
    core.defaults.set(keys::planPause, pause);
  }
  // Sets the default end rule. With "af" the session stops after the minutes; "vrij" is the
  // release rule.
  void planEnd(const char* kind, std::int64_t minutes) {
    core.defaults.set(keys::planEndKind, kind);
    core.defaults.set(keys::planEndMinutes, minutes);
  }
  // For comparing the file before and after a call. It shows a change of content, not a rewrite of
  // the same bytes, which is why the writes are counted separately with FileWrites. A file that
  // cannot be opened gives empty bytes.
  QByteArray fileBytes() const {
    QFile file(core.defaults.file());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Opens a store of its own on the file, so it sees what was written and not what the core holds.
  // A set makes the comparison independent of order.
  std::set<std::string> storedKeys() const {
    const std::vector<std::string> list = PreferenceStore(core.defaults.file()).keys();
    return {list.begin(), list.end()};
  }
};

// --- begin

TEST_F(SessionLifeTest, AMealSessionHasItsOwnRulesWhateverTheDefaults) {
  // Each default differs from what a meal uses, so a default that leaks into the session shows
  // below.
  planBlocks(25, 5);
  planEnd("vrij", 60);
  core.defaults.set(keys::planFixed, true);

  // The table code alone makes this a meal: block 240, pause 15, a stop after 130 minutes and not
  // fixed.
  core.life.begin(now, {.source = "tik", .tapped = true, .table = "ZT-TAFEL-1"});

  EXPECT_EQ(core.defaults.get(keys::sessionBlock), 240);
  EXPECT_EQ(core.defaults.get(keys::sessionPause), 15);
  EXPECT_EQ(core.defaults.get(keys::sessionEndKind), "af");
  EXPECT_EQ(core.defaults.get(keys::sessionEndMinutes), 130);
  // Compares the stored value itself, so a missing key does not pass for false.
  EXPECT_EQ(core.defaults.value(keys::sessionFixed.name), PrefValue(false));
  EXPECT_TRUE(core.defaults.flag(keys::sessionTable));
  EXPECT_EQ(core.defaults.get(keys::sessionPublicCode), "ZT-TAFEL-1");
  EXPECT_EQ(core.running.rules(), ZuveziRules(240, 15, End::stop(130)));
  EXPECT_TRUE(core.running.session()->table);
}

TEST_F(SessionLifeTest, BeginStoresTheWholeSession) {
  planBlocks(25, 5);
  planEnd("af", 90);
  core.defaults.set(keys::planFixed, true);
  // Begin gets no course or task below, so it has to take this suggestion and the planned task. A
  // suggestion without an until still counts as planned.
  core.suggest("v1", "Wiskunde", std::nullopt, std::nullopt, std::nullopt);
  core.setPlanTask("t1", "Opdracht 3", std::nullopt, now);
  // Two minutes before now, to tell the two moments apart: the session counts from start, while
  // the lock and the tap are dated now.
  const Date start = now - minutes(2);

  core.life.begin(now, {.at = start, .locked = true, .source = "tik", .tapped = true, .id = "SESSIE-1"});

  const ZuveziDefaults& d = core.defaults;
  EXPECT_TRUE(d.flag(keys::active));
  EXPECT_EQ(d.get(keys::start), start);
  EXPECT_EQ(d.get(keys::sessionId), "SESSIE-1");
  EXPECT_EQ(d.get(keys::sessionBlock), 25);
  EXPECT_EQ(d.get(keys::sessionPause), 5);
  EXPECT_EQ(d.get(keys::sessionEndKind), "af");
  EXPECT_EQ(d.get(keys::sessionEndMinutes), 90);
  EXPECT_EQ(d.value(keys::sessionFixed.name), PrefValue(true));
  EXPECT_EQ(d.get(keys::source), "tik");
  EXPECT_EQ(d.value(keys::locked.name), PrefValue(true));
  EXPECT_EQ(d.get(keys::lockedSince), now);
  EXPECT_EQ(d.get(keys::lastTapAt), now);
  EXPECT_EQ(d.get(keys::lastTapKind), "start");
  EXPECT_EQ(d.get(keys::courseId), "v1");
  EXPECT_EQ(d.get(keys::courseName), "Wiskunde");
  EXPECT_EQ(d.get(keys::taskId), "t1");
  EXPECT_EQ(d.get(keys::taskName), "Opdracht 3");
  // Outside a meal the key is absent, not stored as false.
  EXPECT_FALSE(d.exists(keys::sessionTable.name));
  EXPECT_EQ(core.running.rules(), ZuveziRules(25, 5, End::stop(90)));
}

TEST_F(SessionLifeTest, BeginClearsWhatAnEarlierSessionLeft) {
  const Date old = now - minutes(600);
  // Fills the keys of an earlier session with old values, so that a key missing afterwards was
  // really removed.
  for (const auto& key : {keys::stopRequest, keys::partStart, keys::appStart, keys::lockedSince, keys::lastTapAt}) {
    core.defaults.set(key, old);
  }
  core.defaults.set(keys::lastTapKind, "slot");
  core.defaults.set(keys::sessionSoft, true);
  core.defaults.set(keys::sessionStrict, true);
  core.defaults.set(keys::sessionBreaks, PrefList{PrefValue(PrefList{PrefValue(1.0), PrefValue(2.0)})});
  core.defaults.set(keys::choiceAt, old);
  core.defaults.set(keys::choiceSession, "OUD");
  core.defaults.set(keys::sessionTable, true);
  core.defaults.set(keys::sessionPublicCode, "ZT-OUD");
  core.defaults.set(keys::sessionEndKind, "af");
  storeRaw(keys::sessionWithinMinute.name, true);

  // Neither locked nor tapped, without a table and with no end rule planned, so begin has no
  // reason to write any of these keys anew. An end kind left standing would give this session the
  // rule of the old one.
  core.life.begin(now, {.source = "app"});

  for (const std::string_view key :
       {keys::stopRequest.name, keys::partStart.name, keys::appStart.name, keys::lockedSince.name,
        keys::lastTapAt.name, keys::lastTapKind.name, keys::sessionSoft.name, keys::sessionStrict.name,
        keys::sessionBreaks.name, keys::choiceAt.name, keys::choiceSession.name, keys::sessionTable.name,
        keys::sessionPublicCode.name, keys::sessionWithinMinute.name, keys::sessionEndKind.name}) {
    EXPECT_FALSE(core.defaults.exists(key)) << key;
  }
  EXPECT_EQ(core.defaults.get(keys::sessionEndMinutes), 0) << "no end rule";
  EXPECT_EQ(core.defaults.value(keys::locked.name), PrefValue(false));
  EXPECT_EQ(core.defaults.value(keys::sessionFixed.name), PrefValue(false));
}

TEST_F(SessionLifeTest, TheTapOfABeginIsKeptWhenItLockedOrWasTapped) {
  struct Case {
    bool locked, tapped;
    std::optional<Date> tapAt, lockedSince;
    std::optional<std::string> kind;
  };
  // The kind is "start" whenever the begin was tapped, even if it also locked, and "slot" when it
  // only locked. lockedSince follows the lock alone. Without either, the tap of an hour ago has to
  // disappear.
  const Case cases[] = {
      {false, false, {}, {}, {}},
      {false, true, now, {}, "start"},
      {true, false, now, now, "slot"},
      {true, true, now, now, "start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "locked " << c.locked << ", tapped " << c.tapped);
    core.defaults.set(keys::lastTapAt, now - minutes(60));
    core.defaults.set(keys::lastTapKind, "slot");
    core.life.begin(now, {.locked = c.locked, .source = "tik", .tapped = c.tapped});
    EXPECT_EQ(core.defaults.get(keys::lastTapAt), c.tapAt);
    EXPECT_EQ(core.defaults.get(keys::lastTapKind), c.kind);
    EXPECT_EQ(core.defaults.get(keys::lockedSince), c.lockedSince);
    // Ends the session without a record, so that the next row begins afresh.
    core.ending.finish(now, false, false);
  }
}

TEST_F(SessionLifeTest, WithoutAnIdBeginMakesANewUuid) {
  const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
  core.life.begin(now, {.source = "app"});
  const std::string first = core.defaults.get(keys::sessionId).value_or("");
  core.ending.finish(now, false, false);
  core.life.begin(now, {.source = "app"});
  const std::string second = core.defaults.get(keys::sessionId).value_or("");
  EXPECT_TRUE(uuid.match(QString::fromStdString(first)).hasMatch()) << first;
  EXPECT_TRUE(uuid.match(QString::fromStdString(second)).hasMatch()) << second;
  EXPECT_NE(first, second);
}

TEST_F(SessionLifeTest, GivenCourseAndTaskReplaceThePlannedOnes) {
  core.suggest("v1", "Wiskunde", std::nullopt, std::nullopt, std::nullopt);
  core.setPlanTask("t1", "Opdracht 3", std::nullopt, now);
  // A course or task that is given replaces the planned one whole. The course has no name, and
  // "Wiskunde" is not borrowed for it. An empty task means no task, unlike a task left out, which
  // would take the planned t1.
  core.life.begin(now, {.source = "app", .course = IdAndName{"v9", std::nullopt}, .task = IdAndName{}});
  EXPECT_EQ(core.defaults.get(keys::courseId), "v9");
  EXPECT_FALSE(core.defaults.exists(keys::courseName.name));
  EXPECT_FALSE(core.defaults.exists(keys::taskId.name));
  EXPECT_FALSE(core.defaults.exists(keys::taskName.name));
}

TEST_F(SessionLifeTest, ALockedBeginRaisesTheShieldAndPlansItsBlocksCapAndEnd) {
  planBlocks(25, 5);
  planEnd("af", 90);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  // The calls are compared in order: the old monitoring stops before anything new is planned. Now
  // lies in block 0, so the shield goes up, and the blocks planned are this one and the next.
  EXPECT_EQ(planning.take(), (Calls{
                                 {"stopMonitoring", {}},
                                 {"markPlanned", {}},
                                 {"settle", {true, now}},
                                 {"scheduleBlock", {std::int64_t{0}, now, now}},
                                 {"scheduleBlock", {std::int64_t{1}, now, now}},
                                 {"scheduleCap", {now, now}},
                                 {"scheduleEnd", {now}},
                                 {"removePendingNotice", {std::string("vamsu.blok")}},
                             }));
}

TEST_F(SessionLifeTest, ABeginInAPausePlansTheNextBlocksWithoutTheShield) {
  planBlocks(25, 5);
  // A block and its pause take 30 minutes, so the second block runs from minute 30 to 55 and its
  // pause to 60. Minute 57 is in that pause, and the next blocks are number 2, from minute 60, and
  // number 3, from minute 90.
  const Date start = now - minutes(57);  // the pause after the second block
  core.life.begin(now, {.at = start, .locked = true, .source = "tik", .tapped = true});
  EXPECT_EQ(planning.take(), (Calls{
                                 {"stopMonitoring", {}},
                                 {"markPlanned", {}},
                                 {"scheduleBlock", {std::int64_t{2}, start, now}},
                                 {"scheduleBlock", {std::int64_t{3}, start, now}},
                                 {"scheduleCap", {start, now}},
                                 {"scheduleEnd", {now}},
                                 {"removePendingNotice", {std::string("vamsu.blok")}},
                             }));
}

TEST_F(SessionLifeTest, AnUnlockedSessionOfOneEndlessBlockPlansNoBlocks) {
  // A block of 0 never ends, so there is no change between block and pause to plan. The cap and
  // the end are still asked for, although no end rule is set.
  planBlocks(0, 0);
  core.life.begin(now, {.source = "app"});
  EXPECT_EQ(planning.take(), (Calls{
                                 {"stopMonitoring", {}},
                                 {"markPlanned", {}},
                                 {"scheduleCap", {now, now}},
                                 {"scheduleEnd", {now}},
                                 {"removePendingNotice", {std::string("vamsu.blok")}},
                             }));
}

// --- one write per operation

TEST_F(SessionLifeTest, BeginAndFinishEachWriteThePreferencesOnce) {
  FileWrites writes(core.defaults.file());
  // If the watching did not start, the counts below would prove nothing.
  ASSERT_TRUE(writes.watching());
  planBlocks(25, 5);
  planEnd("af", 90);
  core.suggest("v1", "Wiskunde", std::nullopt, std::nullopt, std::nullopt);
  // Looking at the clock can write the anchor. Doing that here, before the counter is emptied,
  // keeps it out of the count for begin.
  core.trustedNow();
  writes.take();

  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  EXPECT_EQ(writes.take(), 1) << "begin";
  const std::set<std::string> during = storedKeys();

  core.life.lockOn(now + minutes(5));
  EXPECT_EQ(writes.take(), 1) << "lockOn";

  // The entry that finishes looks at the clock first (which renews the
  // anchor), and a moment passes before it finishes.
  boot.advance(40 * 60);
  setWall(now + minutes(40));
  core.trustedNow();
  writes.take();
  boot.advance(0.25);
  setWall(now + minutes(40) + Seconds(0.25));
  // Minute 40 is 25 minutes of the first block, a pause of 5 that does not count, and 10 minutes
  // of the second block: 35. Locking again at minute 5 does not change that.
  EXPECT_EQ(core.ending.finish(now + minutes(40), false, true), 35);
  EXPECT_EQ(writes.take(), 1) << "finish";
  // More than twenty keys stood in the file after begin, so the single write carried many changes
  // at once.
  EXPECT_GT(during.size(), 20u);
}

// --- finish

TEST_F(SessionLifeTest, FinishRemovesExactlyTheSessionKeysAndKeepsTheCourse) {
  // Written out as text and not taken from the key constants, so that a changed key name fails
  // here instead of changing along with the test.
  const char* const sessionKeys[] = {
      "zuvezi.actief", "zuvezi.start", "zuvezi.stopverzoek", "zuvezi.deel.start", "zuvezi.slot",
      "zuvezi.slot.sinds", "zuvezi.laatsteTik.op", "zuvezi.laatsteTik.soort", "zuvezi.start.vamsu",
      "zuvezi.sessie.zacht", "zuvezi.sessie.streng", "zuvezi.sessie.id", "zuvezi.sessie.tikpunt",
      "zuvezi.sessie.blok", "zuvezi.sessie.pauze", "zuvezi.sessie.stilUittikken", "zuvezi.sessie.einde.soort",
      "zuvezi.sessie.einde.minuten", "zuvezi.sessie.vast", "zuvezi.sessie.binnenMinuut", "zuvezi.bron",
      "zuvezi.taak.id", "zuvezi.taak.naam", "zuvezi.sessie.pauzes", "zuvezi.keuze.op", "zuvezi.keuze.sessie",
      "zuvezi.sessie.tafel", "zuvezi.sessie.openbaar",
  };
  ASSERT_EQ(std::size(sessionKeys), 28u);
  planBlocks(25, 5);
  planEnd("af", 90);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true,
                   .course = IdAndName{"v1", "Wiskunde"}, .task = IdAndName{"t1", "Lezen"}});
  // What must outlive a session: the defaults, the course, the selection, the clock anchor and
  // "zuvezi.volg".
  const std::set<std::string> kept = {"zuvezi.blok", "zuvezi.pauze", "zuvezi.einde.soort", "zuvezi.einde.minuten",
                                      "zuvezi.vak.id", "zuvezi.vak.naam", "zuvezi.selectie", "zuvezi.klok.anker",
                                      "zuvezi.volg"};
  // Begin does not write every session key. The missing ones get a filler, so that finish has each
  // of them to remove.
  for (const char* key : sessionKeys) {
    if (!core.defaults.exists(key)) storeRaw(key, "over");
  }
  for (const std::string& key : kept) {
    if (!core.defaults.exists(key)) storeRaw(key, "blijft");
  }
  core.trustedNow();
  const std::set<std::string> before = storedKeys();
  // The sizes only match if all the listed keys are present and no others, so no key escapes the
  // comparison below.
  ASSERT_EQ(before.size(), 28u + kept.size());

  core.ending.finish(now + minutes(40), false, true);

  std::set<std::string> expected = kept;
  // Of the 28 session keys the active flag is the one that stays, stored as false. The list of
  // sessions is new, because this finish keeps a record.
  expected.insert({"zuvezi.actief", "zuvezi.sessies"});
  EXPECT_EQ(storedKeys(), expected);
  EXPECT_EQ(core.defaults.value(keys::active.name), PrefValue(false));
  EXPECT_EQ(core.defaults.get(keys::courseId), "v1");
  EXPECT_EQ(core.defaults.get(keys::courseName), "Wiskunde");
  EXPECT_FALSE(core.running.session());
}

TEST_F(SessionLifeTest, FinishLowersTheShieldAtThePresentAndStopsThePlanning) {
  planBlocks(25, 5);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  // The session ends at minute 40, but the present is minute 50. The minutes count up to the end,
  // 25 + 10 = 35, while the shield is settled for the present, since it cannot be lowered in the
  // past.
  const Date present = now + minutes(50);
  setWall(present);
  boot.advance(50 * 60);
  planning.take();

  EXPECT_EQ(core.ending.finish(now + minutes(40), false, true), 35);
  EXPECT_EQ(planning.take(), (Calls{
                                 {"settle", {false, present}},
                                 {"stopMonitoring", {}},
                                 {"cancelSignals", {}},
                             }));
}

TEST_F(SessionLifeTest, FinishWithoutKeepRecordsNothing) {
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true, .table = "ZT-1"});
  // Without a record the answer is 0 minutes, though 40 have passed, and even a meal leaves no
  // result.
  EXPECT_EQ(core.ending.finish(now + minutes(40), true, false), 0);
  EXPECT_FALSE(core.defaults.exists(keys::sessions.name));
  EXPECT_FALSE(core.defaults.exists(keys::tableResult.name));
  EXPECT_EQ(core.defaults.value(keys::active.name), PrefValue(false));
}

TEST_F(SessionLifeTest, AFinishedMealLeavesItsResult) {
  const Date start = dateFromSeconds(1'715'342'400.25);  // 2024-05-10 14:00:00.250 +02:00
  // The end falls 0.7504 s after 14:40, which is stored as 750 whole milliseconds; the rest of the
  // fraction is dropped. The minutes are an integer, the two moments are floating-point numbers.
  const Date end = start + minutes(40) + Seconds(0.5004);
  core.life.begin(start, {.locked = true, .source = "tik", .tapped = true, .table = "ZT-1"});
  EXPECT_EQ(core.ending.finish(end, false, true), 40);
  EXPECT_EQ(core.defaults.map(keys::tableResult), (PrefMap{{"minuten", PrefValue(std::int64_t{40})},
                                                           {"start", PrefValue(1'715'342'400'250.0)},
                                                           {"eind", PrefValue(1'715'344'800'750.0)},
                                                           {"code", PrefValue("ZT-1")}}));
}

TEST_F(SessionLifeTest, FinishWithoutASessionChangesNothing) {
  core.defaults.set(keys::active, true);  // active, but no start
  const QByteArray before = fileBytes();
  // A session needs both the flag and a start. Without the start finish answers 0, and it does not
  // clear the lone flag either.
  EXPECT_EQ(core.ending.finish(now, false, true), 0);
  EXPECT_EQ(fileBytes(), before);
  EXPECT_TRUE(planning.take().empty());
}

// --- apply

TEST_F(SessionLifeTest, AWaitKeepsAFreshStopRequestAndRenewsAnOldOne) {
  struct Case {
    const char* what;
    std::optional<Date> asked;
    Date stored;
  };
  // A request from 0 up to and including 300 seconds old keeps its moment, so asking again does
  // not restart the wait. At 301 seconds it has lapsed and counts from now. One dated after now is
  // replaced as well, since it has no valid age.
  const Case cases[] = {
      {"none", std::nullopt, now},
      {"200 s ago", now - Seconds(200), now - Seconds(200)},
      {"just now", now, now},
      {"exactly 300 s ago", now - Seconds(300), now - Seconds(300)},
      {"301 s ago", now - Seconds(301), now},
      {"dated after now", now + Seconds(10), now},
  };
  core.life.begin(now - minutes(30), {.locked = true, .source = "tik", .tapped = true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    core.defaults.set(keys::stopRequest, c.asked);
    // The seconds are rounded up, 12.2 to 13, so the answer is not shorter than the wait itself. A
    // wait does not end the session, so one session serves all the rows.
    EXPECT_EQ(core.life.apply(Decision::wait(12.2), now), Outcome::wait(13));
    EXPECT_EQ(core.defaults.get(keys::stopRequest), c.stored);
  }
}

TEST_F(SessionLifeTest, AStopNamesTheCourseOnlyWhenItNeverChanged) {
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true, .course = IdAndName{"v1", "Wiskunde"}});
  EXPECT_EQ(core.life.apply(Decision::stop(false), now + minutes(30)), Outcome::stopped(30, "Wiskunde"));

  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true, .course = IdAndName{"v1", "Wiskunde"}});
  // A part that starts later than the session means that the course changed on the way. The answer
  // then names no course and still counts all 30 minutes, while the record covers the last part
  // only.
  core.defaults.set(keys::partStart, now + minutes(10));
  EXPECT_EQ(core.life.apply(Decision::stop(true), now + minutes(30)), Outcome::stopped(30, std::nullopt));
  const PrefList records = core.defaults.list(keys::sessions);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].get<PrefMap>()->at("minuten"), PrefValue(std::int64_t{20})) << "from the part's start";
  EXPECT_EQ(records[1].get<PrefMap>()->at("vroeg"), PrefValue(true));
}

TEST_F(SessionLifeTest, AStopAtAnEarlierMomentEndsTheSessionThere) {
  core.life.begin(now, {.source = "app"});
  // Applied at minute 45, but the decision carries its own end at minute 20. Both the answer and
  // the record use that end, so the 25 minutes in between do not count.
  EXPECT_EQ(core.life.apply(Decision::stopAt(now + minutes(20), false), now + minutes(45)),
            Outcome::stopped(20, std::nullopt));
  EXPECT_EQ(core.defaults.list(keys::sessions)[0].get<PrefMap>()->at("eind"),
            PrefValue(millisSince1970(now + minutes(20))));
}

TEST_F(SessionLifeTest, AnUndoEndsTheSessionUnrecordedAndKeepsTheCourse) {
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true, .course = IdAndName{"v1", "Wiskunde"}});
  // Like a finish without a record, but the course stays for a next session.
  EXPECT_EQ(core.life.apply(Decision::undo(), now + Seconds(30)), Outcome::undone());
  EXPECT_FALSE(core.defaults.exists(keys::sessions.name));
  EXPECT_EQ(core.defaults.value(keys::active.name), PrefValue(false));
  EXPECT_EQ(core.defaults.get(keys::courseId), "v1");
  EXPECT_EQ(core.defaults.get(keys::courseName), "Wiskunde");
}

TEST_F(SessionLifeTest, DecisionsThatChangeNothing) {
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  const struct {
    const char* what;
    Decision decision;
    Outcome outcome;
  } cases[] = {
      {"start", Decision::start(), Outcome::needsSetup()},
      {"lock", Decision::lockOn(), Outcome::needsSetup()},
      {"locked", Decision::locked(7), Outcome::locked(7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray before = fileBytes();
    // Drops the calls of begin in the first round, so that only those of apply are checked.
    planning.take();
    EXPECT_EQ(core.life.apply(c.decision, now + minutes(5)), c.outcome);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(planning.take().empty());
  }
}

TEST_F(SessionLifeTest, AChoiceIsNotedWithItsSession) {
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true, .id = "S-1"});
  EXPECT_EQ(core.life.apply(Decision::choose(true), now + minutes(3)), Outcome::choose());
  EXPECT_EQ(core.defaults.get(keys::choiceAt), now + minutes(3));
  EXPECT_EQ(core.defaults.get(keys::choiceSession), "S-1");

  // Without a session id the new choice has none to name. The stored "S-1" must then go too, or
  // this choice would seem to belong to the session of the earlier one.
  core.defaults.remove(keys::sessionId.name);
  core.life.apply(Decision::choose(false), now + minutes(4));
  EXPECT_EQ(core.defaults.get(keys::choiceAt), now + minutes(4));
  EXPECT_FALSE(core.defaults.exists(keys::choiceSession.name));
}

// --- locking within a session

TEST_F(SessionLifeTest, LockOnWithoutASessionWritesNothing) {
  const QByteArray before = fileBytes();
  core.life.lockOn(now);
  core.defaults.set(keys::active, true);
  const QByteArray active = fileBytes();
  core.life.lockOn(now);  // active, but without a start
  EXPECT_EQ(fileBytes(), active);
  EXPECT_TRUE(planning.take().empty());
  // Makes sure that fileBytes notices a change at all; two failed reads would also compare equal.
  EXPECT_NE(before, active);
}

TEST_F(SessionLifeTest, LockOnLocksFreezesTheLengthAndSettlesTheShield) {
  planBlocks(25, 5);
  core.life.begin(now, {.source = "app"});
  // Takes the lengths out of the running session, so that it has to fall back on the defaults.
  core.defaults.remove(keys::sessionBlock.name);
  core.defaults.remove(keys::sessionPause.name);
  core.defaults.set(keys::stopRequest, now);
  planBlocks(50, 10);  // the defaults changed; the running session had no length of its own
  planning.take();

  // Minute 27 tells the lengths apart: with 25 and 5 it would be in the pause, with 50 and 10 it
  // is in the first block. A raised shield therefore proves that the present defaults were used.
  const Date later = now + minutes(27);  // within the first block of 50
  core.life.lockOn(later);

  // The lengths are now stored in the session, so another change of the defaults no longer moves
  // its blocks.
  EXPECT_EQ(core.defaults.get(keys::sessionBlock), 50);
  EXPECT_EQ(core.defaults.get(keys::sessionPause), 10);
  EXPECT_EQ(core.defaults.value(keys::locked.name), PrefValue(true));
  EXPECT_EQ(core.defaults.get(keys::lockedSince), later);
  EXPECT_EQ(core.defaults.get(keys::lastTapAt), later);
  EXPECT_EQ(core.defaults.get(keys::lastTapKind), "slot");
  EXPECT_FALSE(core.defaults.exists(keys::stopRequest.name));
  EXPECT_EQ(planning.take(), (Calls{{"ensureScheduled", {later}}, {"settle", {true, later}}}));

  // Minute 55 is in the pause from 50 to 60. Locking is accepted there, but the shield stays down.
  core.life.lockOn(now + minutes(55));  // in the pause
  EXPECT_EQ(planning.take(), (Calls{{"ensureScheduled", {now + minutes(55)}}, {"settle", {false, now + minutes(55)}}}));
}

TEST_F(SessionLifeTest, LockOnUnderAReleaseRulePlansTheReleaseFromTheNewTap) {
  core.life.begin(now, {.source = "app"});
  // Written into the session keys, because the rule has to hold for the session that already runs,
  // and begin has copied the defaults by now.
  core.defaults.set(keys::sessionEndKind, "vrij");
  core.defaults.set(keys::sessionEndMinutes, 30);
  planning.take();
  core.life.lockOn(now + minutes(3));
  // The planned end is stopped and planned again with the moment of this tap, so the release does
  // not keep counting from an earlier one. Without an end rule, as in the test above, these extra
  // calls are absent.
  EXPECT_EQ(planning.take(), (Calls{
                                 {"ensureScheduled", {now + minutes(3)}},
                                 {"stopActivity", {std::string("vamsu.einde")}},
                                 {"scheduleEnd", {now + minutes(3)}},
                                 {"nextPlanning", {}},
                                 {"settle", {true, now + minutes(3)}},
                             }));
}

TEST_F(SessionLifeTest, LockOffUnlocksAtTheTrustedPresent) {
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  core.defaults.set(keys::stopRequest, now);
  const Date present = now + minutes(1);
  // lockOff takes no moment and asks the trusted clock itself. Both clocks therefore move by the
  // same 60 seconds; with the wall clock alone the present would still be now.
  setWall(present);
  boot.advance(60);
  planning.take();

  EXPECT_EQ(core.life.apply(Decision::lockOff(), present), Outcome::lockOff());
  // The lock is stored as false, while the moments and the kind that belong to it are removed,
  // along with the open stop request.
  EXPECT_EQ(core.defaults.value(keys::locked.name), PrefValue(false));
  for (const auto key : {keys::lockedSince.name, keys::lastTapAt.name, keys::lastTapKind.name, keys::stopRequest.name}) {
    EXPECT_FALSE(core.defaults.exists(key)) << key;
  }
  EXPECT_EQ(planning.take(), (Calls{{"settle", {false, present}}}));

  // Under the release rule, unlocking also asks for the next planning, after the shield is
  // settled. Calling it on a session that is already unlocked does no harm: the shield is settled
  // again.
  core.defaults.set(keys::sessionEndKind, "vrij");
  core.defaults.set(keys::sessionEndMinutes, 30);
  core.life.lockOff();
  EXPECT_EQ(planning.take(), (Calls{{"settle", {false, present}}, {"nextPlanning", {}}}));
}

// --- breaks, release, recovery

TEST_F(SessionLifeTest, ResumeCutsTheRunningBreakAndPlansAgain) {
  planEnd("af", 90);
  core.life.begin(now, {.locked = true, .source = "tik", .tapped = true});
  const Break earlier{now + minutes(5), now + minutes(6)};
  // One break is over, the other runs from minute 10 to 20 and holds at minute 15.
  core.running.saveBreaks({earlier, {now + minutes(10), now + minutes(20)}});
  planning.take();

  const Date at = now + minutes(15);
  EXPECT_EQ(core.life.apply(Decision::resume(), at), Outcome::resumed());
  // Only the running break is cut, to minutes 10 to 15. The earlier one stays as it was.
  EXPECT_EQ(core.running.breaks(), (std::vector<Break>{earlier, {now + minutes(10), at}}));
  // The end is stopped and planned again because this session has an end rule. Further down the
  // rule is removed, and those two calls disappear.
  EXPECT_EQ(planning.take(), (Calls{
                                 {"stopActivity", {std::string("vamsu.pauze")}},
                                 {"stopActivity", {std::string("vamsu.einde")}},
                                 {"scheduleEnd", {at}},
                                 {"settle", {true, at}},
                                 {"nextPlanning", {}},
                             }));

  // No break runs: the list stays as it is, and the rest happens all the same.
  core.defaults.remove(keys::sessionEndKind.name);
  // The break now ends at minute 15, so at minute 16 none is running.
  core.breaks.resume(at + minutes(1));
  EXPECT_EQ(core.running.breaks(), (std::vector<Break>{earlier, {now + minutes(10), at}}));
  EXPECT_EQ(planning.take(), (Calls{
                                 {"stopActivity", {std::string("vamsu.pauze")}},
                                 {"settle", {true, at + minutes(1)}},
                                 {"nextPlanning", {}},
                             }));
}

TEST_F(SessionLifeTest, ReleaseRestsTheRoutinesAndStopsTheSessionWhenAsked) {
  // What the planning answers when asked for the next begin of a routine; release passes it on in
  // its outcome.
  planning.nextBegin = now + minutes(600);
  EXPECT_EQ(core.life.release(std::nullopt, now), Outcome::released(std::nullopt, now + minutes(600)));
  // The routines are put to rest before everything is settled, and only then is the next begin
  // asked for. Without a session nothing else happens.
  EXPECT_EQ(planning.take(), (Calls{{"pauseRoutines", {now}}, {"settleAll", {now, false}}, {"nextRoutineBegin", {now}}}));

  core.life.begin(now - minutes(30), {.locked = true, .source = "tik", .tapped = true,
                                 .course = IdAndName{"v1", "Wiskunde"}});
  planning.take();
  EXPECT_EQ(core.life.release(Decision::stop(false), now),
            Outcome::released(Outcome::Stopped{30, "Wiskunde"}, now + minutes(600)));
  // The stop happens between resting the routines and settling everything, so the last settle
  // already sees the session ended.
  EXPECT_EQ(planning.take(), (Calls{
                                 {"pauseRoutines", {now}},
                                 {"settle", {false, now}},
                                 {"stopMonitoring", {}},
                                 {"cancelSignals", {}},
                                 {"settleAll", {now, false}},
                                 {"nextRoutineBegin", {now}},
                             }));

  core.life.begin(now - minutes(30), {.locked = true, .source = "tik", .tapped = true});
  // A decision that is not a stop does not refuse the release: the routines rest all the same, and
  // the outcome has no stopped part.
  EXPECT_EQ(core.life.release(Decision::locked(4), now), Outcome::released(std::nullopt, now + minutes(600)));
  EXPECT_TRUE(core.running.session()) << "only a stop ends the session";
}

TEST_F(SessionLifeTest, RecoverEndsAnOverdueSessionWhenItShouldHaveEnded) {
  planEnd("af", 60);
  const Date start = now - minutes(90);
  core.life.begin(start, {.at = start, .locked = true, .source = "tik", .tapped = true});

  // One minute before the planned end, recover leaves the session alone.
  core.ending.recover(start + minutes(59));
  EXPECT_TRUE(core.running.session());

  // Recover runs at minute 90, but the session is recorded up to minute 60, where the rule ended
  // it. It does not count as stopped early.
  core.ending.recover(now);
  EXPECT_FALSE(core.running.session());
  const PrefList records = core.defaults.list(keys::sessions);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].get<PrefMap>()->at("eind"), PrefValue(millisSince1970(start + minutes(60))));
  EXPECT_EQ(records[0].get<PrefMap>()->at("minuten"), PrefValue(std::int64_t{60}));
  EXPECT_EQ(records[0].get<PrefMap>()->at("vroeg"), PrefValue(false));

  // Repeating recover is harmless: no second record is added.
  core.ending.recover(now);  // no session: nothing
  EXPECT_EQ(core.defaults.list(keys::sessions).size(), 1u);
}

// A locked session of one endless block, stopped after 60 minutes, begins at
// 10:00. The wall clock jumps two hours ahead at 10:20; the lock keeps
// measuring on the boot clock and ends at 11:00 whatever the wall clock says.
TEST_F(SessionLifeTest, AMovedWallClockNeitherEndsNorStretchesALock) {
  const Date ten = dateAt("2024-05-10T10:00:00+02:00");
  // The wall clock at the last step, as seconds after 10:00: first 13:01, two hours ahead, then
  // 07:00, three hours before the start.
  for (const double wallAtEnd : {2.0 * 3600 + 61 * 60, -3600.0 * 3}) {
    SCOPED_TRACE(wallAtEnd);
    // Each round sets the boot clock back to 1000, so an anchor from the round before would no
    // longer fit. The records are removed so that the round finds exactly one.
    core.defaults.remove(keys::clockAnchor.name);
    core.defaults.remove(keys::sessions.name);
    planBlocks(0, 0);
    planEnd("af", 60);
    boot.setSeconds(1000);
    setWall(ten);
    // Begins at the trusted moment, so the session and the later measurements share one anchor:
    // 10:00 at boot second 1000.
    core.life.begin(core.trustedNow(), {.locked = true, .source = "tik", .tapped = true});

    boot.setSeconds(1000 + 20 * 60);
    // The wall clock says 12:20 while the boot clock has moved 20 minutes. The trusted moment is
    // 10:20, and the difference of 7200 seconds is stored as the skew.
    setWall(ten + minutes(20) + Seconds(7200));
    const Date measured = core.trustedNow();
    core.ending.recover(measured);
    EXPECT_EQ(measured, ten + minutes(20));
    EXPECT_TRUE(core.running.session()) << "still running at 10:20";
    EXPECT_EQ(core.defaults.get(keys::clockSkew), 7200.0);

    // 61 minutes on the boot clock, one past the end, so recover has to finish the session
    // whatever the wall clock shows.
    boot.setSeconds(1000 + 61 * 60);
    setWall(ten + Seconds(wallAtEnd));
    core.ending.recover(core.trustedNow());
    EXPECT_FALSE(core.running.session()) << "finished at 11:01 by the boot clock";
    const PrefList records = core.defaults.list(keys::sessions);
    ASSERT_EQ(records.size(), 1u);
    const PrefMap& record = *records[0].get<PrefMap>();
    EXPECT_EQ(record.at("start"), PrefValue(millisSince1970(ten)));
    // The record ends at 11:00 and not at 11:01, when recover looked, and neither wall clock
    // reading shows up in it.
    EXPECT_EQ(record.at("eind"), PrefValue(millisSince1970(ten + minutes(60))));
    EXPECT_EQ(record.at("minuten"), PrefValue(std::int64_t{60}));
  }
}

}  // namespace
}  // namespace vamsu::lock
