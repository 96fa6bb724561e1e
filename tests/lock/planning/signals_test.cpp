/*
 * Checks which notifications a lock session leaves waiting, and how room is made for them among
 * other reminders. The fixture connects a real planning to an in-memory centre that shares its
 * wall clock, so due moments can be read as seconds from now. A test begins a session, sets the
 * time and awaits a planning run, then inspects the waiting and delivered lists. Runs are
 * asynchronous, so results are read after the future has finished. The later tests call Meldingen
 * directly, without an engine.
 */
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include "lock/planning/Meldingen.h"
#include "tests/lock/planning/PlanningFixture.h"
#include "tests/support/FakeNotificationCenter.h"

namespace vamsu::lock::testing {
namespace {

using vamsu::testing::FakeNotificationCenter;

// The signal planning of a real engine and planning, into a centre in memory.
class SignalsTest : public PlanningFixture {
 protected:
  // The centre takes its time from the fixture's wall, converted from microseconds to seconds, so
  // both sides agree on what is due.
  SignalsTest() {
    centre.now = [this] { return static_cast<double>(wall.nowMicros()) / 1e6; };
    planning->setNotifications(&centre);
  }
  // The planning holds a pointer to centre, and members of this class are destroyed before those
  // of the base. A run still going at that point would use a dead centre.
  ~SignalsTest() override { planning->waitForRuns(); }

  // Events are processed in slices of at most 5 ms until the run finishes. There is no time limit,
  // so a run that never finishes hangs the test.
  void await(const QFuture<void>& run) {
    while (!run.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    drain();
  }
  void plan() { await(planning->nextPlanning()); }

  // Seconds from the wall's now to the request's moment, and its title.
  std::pair<double, std::string> signal(const std::string& id) const {
    const PendingNotification* p = centre.find(id);
    if (!p) return {-1, "(none)"};
    // Rounding removes the floating-point remainder, so the tests can compare whole seconds
    // exactly. A missing request gives -1 and "(none)", and a request without a due moment must
    // not be asked for here.
    return {std::round(*p->due - static_cast<double>(wall.nowMicros()) / 1e6), p->title};
  }

  // Stores the rule that stops the session this many minutes after its start. It affects the
  // notifications at the next planning run.
  void stopAfter(std::int64_t minutes) {
    core->defaults.set(keys::sessionEndKind, std::string("af"));
    core->defaults.set(keys::sessionEndMinutes, minutes);
  }

  FakeNotificationCenter centre;
};

using Signal = std::pair<double, std::string>;

// The session starts at 10:00 and is planned at 10:10. The pause at 10:25 is 900 seconds away and
// block 2 at 10:30 is 1200.
TEST_F(SignalsTest, SwitchesArePlannedFromTheTrustedNowToTheEnd) {
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  setWall(local(2025, 6, 10, 10, 10));
  plan();
  EXPECT_EQ(signal("vamsu.zuvezi.0"), Signal(900, "Pauze · 5 min"));
  EXPECT_EQ(signal("vamsu.zuvezi.1"), Signal(1200, "Blok 2"));
  // Even numbers are pauses and odd numbers are blocks, so number 59 is block 2 + (59 - 1) / 2 =
  // 31.
  EXPECT_EQ(signal("vamsu.zuvezi.59").second, "Blok 31");
  EXPECT_EQ(centre.waiting.size(), 60u) << "no end rule: no end notice";

  stopAfter(50);
  core->defaults.set(keys::courseName, std::string("Wiskunde"));
  plan();
  // The session now ends at 10:50, before the next switch at 10:55, so two switches and the end
  // notice remain.
  EXPECT_EQ(centre.pendingIds(), (std::vector<std::string>{"vamsu.zuvezi.0", "vamsu.zuvezi.1", "vamsu.zuvezi.einde"}));
  EXPECT_EQ(signal("vamsu.zuvezi.1"), Signal(1200, "Blok 2 · Wiskunde"));
  // The end is 40 minutes away. The focus time leaves out the pause: 25 minutes of block 1 and 20
  // of block 2 make 45.
  EXPECT_EQ(signal("vamsu.zuvezi.einde"), Signal(2400, "Focus klaar · 45 min"));

  // A refused add is passed over: the run still tries every other one.
  centre.failAdds = true;
  centre.adds = 0;
  plan();
  EXPECT_EQ(centre.adds, 3);
  // The earlier plan is gone as well, because a run replaces the waiting signals and does not
  // restore them when adds fail.
  EXPECT_TRUE(centre.waiting.empty());
}

// A session with a table gets no block switches. It ends at 12:30, 1500 seconds after 12:05, and
// the question comes ten minutes before that, at 900 seconds.
TEST_F(SignalsTest, AMealAsksBeforeItsEnd) {
  setWall(local(2025, 6, 10, 12, 0));
  core->life.begin(local(2025, 6, 10, 12, 0), {.locked = true, .source = "tik", .tapped = true, .table = "zt2345678923"});
  stopAfter(30);
  setWall(local(2025, 6, 10, 12, 5));
  // A question already shown under the same identifier must leave the screen when a new one is
  // planned.
  centre.delivered.push_back({"vamsu.zuvezi.tafel", "Nog aan tafel?", "vamsu.tafel", 0.0});
  plan();
  EXPECT_EQ(centre.pendingIds(), (std::vector<std::string>{"vamsu.zuvezi.tafel", "vamsu.zuvezi.einde"}));
  EXPECT_EQ(signal("vamsu.zuvezi.tafel"), Signal(900, "Nog aan tafel?"));
  EXPECT_EQ(centre.find("vamsu.zuvezi.tafel")->category, "vamsu.tafel");
  EXPECT_EQ(signal("vamsu.zuvezi.einde"), Signal(1500, "Smakelijk gegeten"));
  EXPECT_TRUE(centre.delivered.empty()) << "the question asked before goes";
}

TEST_F(SignalsTest, WithoutPermissionOrSessionEveryLockSignalGoes) {
  for (const std::string& id : ZuveziPlanning::lockSignalIds()) centre.waiting.push_back({id, id, "", 1.0});
  // A reminder outside the lock signals has to survive the clearing.
  centre.waiting.push_back({"vamsu.herinnering.toets", "Toets", "", 1.0});
  centre.status = NotificationAuthorization::notDetermined;
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  // Counting restarts here, so the check below covers the planning run alone.
  centre.adds = 0;
  plan();
  EXPECT_EQ(centre.pendingIds(), (std::vector<std::string>{"vamsu.herinnering.toets"}));
  EXPECT_EQ(centre.adds, 0);

  // Provisional permission counts as permission, so from here the finished session is the reason
  // that nothing is added.
  centre.status = NotificationAuthorization::provisional;
  core->ending.finish(local(2025, 6, 10, 10, 5), false, true);
  plan();
  EXPECT_EQ(centre.adds, 0);
  EXPECT_EQ(Meldingen::status(centre), "ja");
}

// Both runs are asked before events are processed, with the course name changed in between. The
// result must be one set of 60 requests with the later name, and the first future must be finished
// once the second is.
TEST_F(SignalsTest, RunsAskedTogetherLeaveOnePlanOfTheLatestState) {
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  setWall(local(2025, 6, 10, 10, 10));
  const QFuture<void> first = planning->nextPlanning();
  core->defaults.set(keys::courseName, std::string("Biologie"));
  const QFuture<void> second = planning->nextPlanning();
  await(second);
  EXPECT_TRUE(first.isFinished());
  EXPECT_EQ(centre.waiting.size(), 60u);
  EXPECT_EQ(signal("vamsu.zuvezi.1").second, "Blok 2 · Biologie");
}

TEST_F(SignalsTest, ASessionStoppedMidRunLeavesNothingPending) {
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  setWall(local(2025, 6, 10, 10, 10));
  // The session ends from inside the fifth add, in the middle of the run. The run must notice
  // this, add nothing further and take back what it had already placed, hence five adds and an
  // empty list.
  centre.onAdd = [this](const NotificationRequest& request) {
    if (request.id == "vamsu.zuvezi.4") core->ending.finish(local(2025, 6, 10, 10, 10), false, true);
  };
  plan();
  EXPECT_TRUE(centre.waiting.empty());
  EXPECT_EQ(centre.adds, 5);
}

// Cancelling removes everything waiting, but among the delivered notices only the numbered
// switches and the table question go. The end and pause notices still tell the user something
// after the session.
TEST_F(SignalsTest, CancellingKeepsDeliveredEndNotices) {
  for (const char* id : {"vamsu.zuvezi.3", "vamsu.zuvezi.tafel", "vamsu.zuvezi.einde", "vamsu.zuvezi.pauze"}) {
    centre.delivered.push_back({id, id, "", 0.0});
  }
  centre.waiting.push_back({"vamsu.zuvezi.7", "Blok 5", "", 1.0});
  planning->cancelSignals();
  EXPECT_TRUE(centre.waiting.empty());
  std::vector<std::string> left;
  for (const auto& d : centre.delivered) left.push_back(d.id);
  EXPECT_EQ(left, (std::vector<std::string>{"vamsu.zuvezi.einde", "vamsu.zuvezi.pauze"}));
}

// Run by the test below in a process whose language is French.
TEST_F(SignalsTest, InFrench) {
  // In an ordinary run this test skips itself, since the expected titles hold only when the
  // process started in French.
  if (qEnvironmentVariable("LANGUAGE") != "fr") GTEST_SKIP() << "only in the French process";
  beginLocked(local(2025, 6, 10, 10, 0), 25, 5);
  setWall(local(2025, 6, 10, 10, 10));
  plan();
  EXPECT_EQ(signal("vamsu.zuvezi.0").second, "Pause · 5 min");
  EXPECT_EQ(signal("vamsu.zuvezi.1").second, "Bloc 2");
}

// Starts this same test program again with another language in its environment, which leaves the
// language of the current process alone.
TEST_F(SignalsTest, TheProcessLanguageNamesTheSwitches) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANGUAGE", "fr");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The filter selects the French test alone, which also keeps the child from starting a child of
  // its own.
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SignalsTest.InFrench"});
  ASSERT_TRUE(child.waitForFinished(-1));
  const QString out = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  // An exit code of zero is not enough: a skipped test, or a filter that matches nothing, also
  // exits with zero.
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test") && !out.contains("SKIPPED")) << out.toStdString();
}

// --- The budget.

TEST(MeldingenTest, RoomIsMadeOnlyAmongTheRemindersThatFireLast) {
  struct Case {
    int reminders;
    int lockSignals;
    std::int64_t toAdd;
    bool replaceSignals;
    std::vector<std::string> removed;
  } cases[] = {
      {62, 0, 5, false, {"vamsu.herinnering.61", "vamsu.herinnering.60", "vamsu.herinnering.59"}},
      {5, 60, 60, true, {"vamsu.herinnering.4"}},
      {0, 70, 5, false, {}},
      {10, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    FakeNotificationCenter centre;
    for (int i = 0; i < c.lockSignals; ++i) centre.waiting.push_back({"vamsu.zuvezi." + std::to_string(i), "", "", 5.0});
    for (int i = 0; i < c.reminders; ++i) {
      // A higher number fires later, so the highest numbers are the first to go.
      centre.waiting.push_back({"vamsu.herinnering." + std::to_string(i), "", "", 100.0 + i});
    }
    const auto before = centre.pendingIds();
    Meldingen::makeRoom(centre, c.toAdd, c.replaceSignals ? ZuveziPlanning::lockSignalIds() : std::vector<std::string>{});
    QCoreApplication::processEvents();
    std::vector<std::string> removed;
    for (const std::string& id : before) {
      if (!centre.find(id)) removed.push_back(id);
    }
    // Both lists are sorted because the order of removal is not part of this check.
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = c.removed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected) << c.reminders << " reminders, " << c.lockSignals << " signals";
  }
}

// 65 waiting and one to add makes 66, so two must go. The undated c goes first although it stands
// last, then a, which precedes b at the same moment. The replaced identifier is not waiting and
// frees no place; counting it would have spared a.
TEST(MeldingenTest, UndatedRemindersGoFirstAndEqualOnesInTheCentresOrder) {
  FakeNotificationCenter centre;
  for (int i = 0; i < 62; ++i) centre.waiting.push_back({"x." + std::to_string(i), "", "", 5.0});
  centre.waiting.push_back({"vamsu.herinnering.a", "", "", 50.0});
  centre.waiting.push_back({"vamsu.herinnering.b", "", "", 50.0});
  centre.waiting.push_back({"vamsu.herinnering.c", "", "", std::nullopt});
  Meldingen::makeRoom(centre, 1, {"niet.wachtend"});
  EXPECT_FALSE(centre.find("vamsu.herinnering.c"));
  EXPECT_FALSE(centre.find("vamsu.herinnering.a"));
  EXPECT_TRUE(centre.find("vamsu.herinnering.b"));
}

// A raw value without a known meaning, such as 9, reads the same as 0, "open".
TEST(MeldingenTest, ThePermissionReadsAsTheAppsText) {
  const std::pair<int, const char*> cases[] = {{0, "open"}, {1, "nee"}, {2, "ja"}, {3, "ja"}, {4, "ja"}, {9, "open"}};
  for (const auto& [raw, text] : cases) {
    EXPECT_EQ(Meldingen::text(static_cast<NotificationAuthorization>(raw)), text) << raw;
  }
  FakeNotificationCenter centre;
  centre.status = NotificationAuthorization::denied;
  EXPECT_FALSE(Meldingen::allowed(centre));
}

}  // namespace
}  // namespace vamsu::lock::testing
