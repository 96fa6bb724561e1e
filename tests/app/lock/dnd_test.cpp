/*
 * Checks when Do Not Disturb is switched through an outside shortcut, first as plain rules and
 * then through DndSync. The rules turn a lock state into a session name, an end time and a wanted
 * flag, and weigh these against the stored record to give a command or nothing. The sync tests
 * feed states to observe(), then read the commands from a fake launcher and the record from a file
 * memory. Results arrive through the Qt event loop, so settle() has to run between a call and its
 * checks.
 */
#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/store/dnd/DndRules.h"
#include "app/data/store/dnd/DndSync.h"
#include "platform/json/Json.h"
#include "tests/support/FakeTime.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

Moment at(std::int64_t ms) { return momentOfMicros(ms * 1000); }
constexpr std::int64_t kStart = 1'718'000'000'000;

// A running lock that wants Do Not Disturb; without an id the rules have to name the session after
// its start.
ZuveziState locked(std::optional<QString> id = std::nullopt) {
  ZuveziState s;
  s.nfc = true;
  s.active = true;
  s.locked = true;
  s.dnd = true;
  s.start = at(kStart);
  s.sessionId = id;
  return s;
}

TEST(DndRulesTest, RunAddressAndCommands) {
  EXPECT_EQ(DndRules::runUrl("uit"),
            "shortcuts://x-callback-url/run-shortcut?name=TIRLU%20Niet%20storen&input=text&text=uit"
            "&x-success=tirlu%3A%2F%2Fdnd-ok&x-error=tirlu%3A%2F%2Fdnd-fout&x-cancel=tirlu%3A%2F%2Fdnd-terug");
  EXPECT_EQ(DndRules::encode("aan|2025-03-04T16:20:00+01:00"), "aan%7C2025-03-04T16%3A20%3A00%2B01%3A00");
  // Besides letters and digits these marks stay as they are, and a space becomes %20, not a plus
  // sign.
  EXPECT_EQ(DndRules::encode("a-_.!~*'()b c"), "a-_.!~*'()b%20c");
  EXPECT_EQ((DndCommand{false, std::nullopt}).text(), "uit");
  EXPECT_EQ((DndCommand{true, std::nullopt}).text(), "aan");
  EXPECT_TRUE((DndCommand{true, at(kStart)}).text().startsWith("aan|"));
  const QString stamp = DndRules::stamp(at(kStart));
  EXPECT_EQ(QDateTime::fromString(stamp, Qt::ISODate).toMSecsSinceEpoch(), kStart) << stamp.toStdString();
}

TEST(DndRulesTest, SessionsWantsAndEnds) {
  EXPECT_EQ(DndRules::sessionOf(locked()), "tik-1718000000000");
  EXPECT_EQ(DndRules::sessionOf(locked("s1")), "s1");
  ZuveziState idle = locked();
  idle.active = false;
  EXPECT_EQ(DndRules::sessionOf(idle), std::nullopt);

  const ZuveziState s = locked();
  // Without a release or stop the end is the cap: 24 hours, or 86,400,000 ms, after the start.
  EXPECT_EQ(DndRules::until(s), at(kStart + 86'400'000));
  EXPECT_FALSE(DndRules::wanted(s, at(kStart + 25 * 3'600'000))) << "past the 24-hour cap";
  EXPECT_TRUE(DndRules::wanted(s, at(kStart + 60'000)));
  ZuveziState paused = s;
  // A break includes its first instant and excludes its last: at +1000 the lock is paused, at
  // +5000 it is wanted again.
  paused.breaks = {FocusBreak{at(kStart + 1000), at(kStart + 5000)}};
  EXPECT_FALSE(DndRules::wanted(paused, at(kStart + 1000)));
  EXPECT_TRUE(DndRules::wanted(paused, at(kStart + 5000)));
  ZuveziState released = s;
  released.releaseAt = at(kStart + 9000);
  released.stopAt = at(kStart + 99000);
  // With a release at 9 s and a stop at 99 s the end is the release, well inside the 24-hour cap.
  EXPECT_EQ(DndRules::until(released), at(kStart + 9000));
}

TEST(DndRulesTest, Decisions) {
  const Moment now = at(kStart + 1000);
  const auto until = std::optional<Moment>(at(kStart + 3'600'000));
  const DndRecord onHere{true, QStringLiteral("s"), std::nullopt};
  const DndRecord offHere{false, QStringLiteral("s"), std::nullopt};
  const DndRecord stale{true, QStringLiteral("s"), kStart};  // "tot" in the past
  struct Case {
    const char* name;
    std::optional<bool> previous;
    std::optional<DndRecord> record;
    std::optional<QString> session;
    bool option, wanted;
    std::optional<DndCommand> command;
  };
  const DndCommand on{true, until}, off{false, std::nullopt};
  // The previous flag separates two cases with the same off record: after a break that was seen
  // (false) a new on follows, after an unknown past (nullopt) nothing does. The stale record ended
  // at kStart, one second before now, so no off is sent for it, while the record without an end
  // gets one in a break.
  const std::vector<Case> cases{
      {"a new session", std::nullopt, std::nullopt, "s", true, true, on},
      {"on already", true, onHere, "s", true, true, std::nullopt},
      {"on for another", true, onHere, "t", true, true, on},
      {"a break", true, onHere, "s", true, false, off},
      {"after a watched break", false, offHere, "s", true, true, on},
      {"after an unwatched one", std::nullopt, offHere, "s", true, true, std::nullopt},
      {"option off", true, onHere, "s", false, true, off},
      {"stale record", true, stale, "s", true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DndRules::next(c.previous, now, c.record, c.session, c.option, until, c.wanted), c.command) << c.name;
  }
}

class FakeLauncher : public DndLauncher {
 public:
  Future<bool> run(const QString& command) override {
    // Recorded before the answer, so a refused command counts as an attempt too.
    commands.push_back(command);
    return Future<bool>::ready(takes);
  }
  Future<bool> openSettings() override { return Future<bool>::ready(true); }
  bool takes = true;
  std::vector<QString> commands;
};

class DndSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { env.set("VAMSU_TEST", "true"); }
  void settle() {
    // Handling one event can post the next, so a single pass may not finish a chain of futures;
    // the fixed count ends the wait when nothing comes.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  Json stored() const { return memory.read("nietStoren").value_or(Json()); }

  testing::ScopedEnv env;
  // Members are destroyed in reverse order: memory takes its path from dir, and sync uses memory,
  // time and launcher, so sync has to stay last.
  QTemporaryDir dir;
  FileMemory memory{[this] { return dir.path(); }};
  testing::FakeTime time{(kStart + 60'000) * 1000};
  FakeLauncher launcher;
  DndSync sync{memory, time, time};
};

TEST_F(DndSyncTest, AnOnThatCannotBeLaunchedAsksForTheSheetOnce) {
  sync.setLauncher(&launcher);
  launcher.takes = false;
  sync.observe(locked());
  settle();
  ASSERT_EQ(launcher.commands.size(), 1u);
  EXPECT_TRUE(launcher.commands[0].startsWith("aan|"));
  EXPECT_EQ(stored().dump(), R"({"aan":false,"sessie":"tik-1718000000000","fout":true})");

  sync.observe(locked());
  settle();
  EXPECT_EQ(launcher.commands.size(), 1u) << "the same session is not tried again";
  EXPECT_FALSE(sync.asked());

  // The failure waits in the record as "fout" until the app returns to view; the return turns it
  // into asked() and drops it from the file, so a later return finds nothing left to raise.
  sync.hidden();
  sync.resumed();
  settle();
  EXPECT_TRUE(sync.asked());
  EXPECT_EQ(stored().dump(), R"({"aan":false,"sessie":"tik-1718000000000"})");
  sync.linkShown();
  sync.resumed();
  settle();
  EXPECT_FALSE(sync.asked()) << "once";
}

TEST_F(DndSyncTest, OnUntilTheEndThenOffWhenTheLockEnds) {
  sync.setLauncher(&launcher);
  sync.observe(locked("s1"));
  settle();
  ASSERT_EQ(launcher.commands.size(), 1u);
  EXPECT_EQ(stored()["aan"], true);
  EXPECT_EQ(stored()["sessie"], "s1");
  EXPECT_EQ(stored()["tot"], kStart + 86'400'000);

  // Out of sight nothing is sent.
  sync.hidden();
  // The id stays, but a state that is not active has no session, so the rules see the lock as
  // over.
  ZuveziState ended = locked("s1");
  ended.active = false;
  sync.observe(ended);
  settle();
  EXPECT_EQ(launcher.commands.size(), 1u);
  sync.resumed();
  sync.observe(ended);
  settle();
  ASSERT_EQ(launcher.commands.size(), 2u);
  EXPECT_EQ(launcher.commands[1], "uit");
  EXPECT_EQ(stored()["aan"], false);
}

TEST_F(DndSyncTest, TheTestAnswersWhetherTheDesktopTookIt) {
  Future<bool> without = sync.check();
  settle();
  ASSERT_TRUE(without.isDone());
  EXPECT_FALSE(without.value()) << "without a launcher";
  sync.setLauncher(&launcher);
  Future<bool> checked = sync.check();
  settle();
  EXPECT_FALSE(checked.isDone()) << "waits a moment after the return";
  time.advance(DndSync::kAfterReturn);
  settle();
  ASSERT_TRUE(checked.isDone());
  EXPECT_TRUE(checked.value());
  EXPECT_EQ(launcher.commands, std::vector<QString>{"uit"});
}

}  // namespace
}  // namespace vamsu::app
