/*
 * Plays whole focus sessions and judges them by the keys left in device memory, the rows in the
 * study file and the calls on the menu-bar channel. open() writes the tables, then builds and
 * loads the store; run() moves the fake clock and lets the events that follow finish. A running
 * session is kept under "sessie", and minutes not yet stored wait under "blokken" until they
 * become study_sessions rows. Tests that write those keys before open() play a restart of the app.
 */
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/FocusRules.h"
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
#include "platform/channels/ChannelNames.h"
#include "platform/channels/Messenger.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"

// The app-only road: no lock core answers, so the store runs the session
// itself, on fake time, and its minutes become study rows.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::finish;
using testing::spin;
using testing::StudyFolder;

// Without a short name the key is left out altogether, and the full name then serves as the label.
Json course(const char* id, const char* name, int sort, std::optional<const char*> shortName = std::nullopt) {
  Json row{{"id", id}, {"name", name}, {"sort", sort}};
  if (shortName) row["short_name"] = *shortName;
  return row;
}

// Takes wall-clock time in the local zone, so the distance between two of these follows clock
// changes: a day may measure 23 hours.
std::int64_t localMicros(int y, int m, int d, int h, int min, int s = 0) {
  return microsOf(localMoment(QDate(y, m, d), h, min, s));
}

// Holds just the fields that whole-list comparisons need. The course and the end are not among
// them, so tests check those in the stored JSON.
struct RowSeen {
  std::string start;
  std::int64_t minutes;
  std::string session;
  std::string source;
  bool operator==(const RowSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowSeen& r) {
  return out << "{" << r.start << ", " << r.minutes << ", " << r.session << ", " << r.source << "}";
}

class FocusAppOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name that marks the general course depends on the language, so the default course would
    // vary without a fixed locale.
    useAppLocale("nl");
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
    // The menu bar is the one channel given a handler here. Nothing answers for the lock core,
    // which is what puts the store on the app-only road.
    messenger.setHandler(channels::kMenuBar, [this](const std::string& method, const Json&, Responder r) {
      menuBar.push_back(method);
      r(MethodResult(Json()));
    });
  }
  // The store is destroyed before the messenger is withdrawn, so it never outlives the channel it
  // was using.
  void TearDown() override {
    store.reset();
    Messenger::setCurrent(nullptr);
  }

  // The clock is set before the store exists, so that loading already sees the wanted moment.
  // Default programmes and courses are filled in only when their key is missing: a test that wants
  // none passes an empty array.
  void open(Json tables = Json::object(), std::optional<std::int64_t> at = std::nullopt) {
    if (at) folder.time.setMicros(*at);
    if (!tables.contains("programs")) tables["programs"] = Json::array({Json{{"id", "p"}, {"name", "P"}, {"sort", 1}}});
    if (!tables.contains("courses")) {
      tables["courses"] = Json::array({course("wis", "Wiskunde", 1, "WIS"), course("bio", "Biologie", 2)});
    }
    folder.write(tables);
    backend = folder.openBackend();
    store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    ASSERT_TRUE(finish(store->loadAll()));
    spin();
  }

  // Spins once more after the future has finished, so work that was queued by its completion is
  // done before the caller looks.
  template <typename T>
  T await(Future<T> f) {
    EXPECT_TRUE(finish(f));
    spin();
    return f.value();
  }

  void run(std::chrono::microseconds by) {
    folder.time.advance(by);
    spin();
  }

  // Reads the study file itself rather than the store, so it proves what was really saved. Sorting
  // makes the result independent of the order of writing; the starts are compared as text, which
  // follows time as long as they share one format.
  std::vector<RowSeen> rows() const {
    std::vector<RowSeen> out;
    const Json stored = folder.stored();
    for (const Json& row : stored.value("study_sessions", Json::array())) {
      out.push_back({row.value("started_at", ""), row.value("minutes", std::int64_t(0)), row.value("session_id", ""),
                     row.value("source", "")});
    }
    std::sort(out.begin(), out.end(), [](const RowSeen& a, const RowSeen& b) { return a.start < b.start; });
    return out;
  }

  std::optional<Json> setting(const char* key) const { return memory.read(key); }

  testing::ScopedEnv env;
  Messenger messenger;
  std::vector<std::string> menuBar;
  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<AppStore> store;
};

TEST_F(FocusAppOnly, StartWritesTheSessionWithItsIdSourceAndBlock) {
  open();
  await(store->lengths().setFocusLength(50));
  await(store->focus().startFocus(QStringLiteral("wis")));

  ASSERT_TRUE(store->focus().focusRunning());
  // No lock state means that the session below was started by the app itself.
  EXPECT_FALSE(store->lockBridge().lockState());
  const auto saved = setting("sessie");
  ASSERT_TRUE(saved);
  const QString id = QString::fromStdString((*saved)["id"].get<std::string>());
  // The id carries two base-36 numbers: the first is the start in microseconds, which the fake
  // clock lets the test compare exactly, and the second stays below 2^30.
  const QRegularExpression shape(QStringLiteral("^mac-([0-9a-z]+)-([0-9a-z]+)$"));
  const auto match = shape.match(id);
  ASSERT_TRUE(match.hasMatch()) << id.toStdString();
  EXPECT_EQ(match.captured(1).toLongLong(nullptr, 36), folder.time.nowMicros());
  EXPECT_LT(match.captured(2).toLongLong(nullptr, 36), 1LL << 30);
  EXPECT_EQ((*saved)["bron"], "app");
  EXPECT_EQ((*saved)["blok"], 50);
  EXPECT_EQ((*saved)["pauze"], focusPauseFor(50));
  EXPECT_EQ((*saved)["vakId"], "wis");
  EXPECT_EQ((*saved)["vak"], "WIS") << "the short name is the label";
}

TEST_F(FocusAppOnly, AStopInTheFirstMinuteIsUndoneAndAtOneMinuteRecorded) {
  open();
  await(store->focus().startFocus(QStringLiteral("bio")));
  // One second short of the limit: the stop leaves no row, reports 0 minutes and names no course,
  // as if the session had not been started.
  run(59s);
  StopResult undone = await(store->focus().stopFocus());
  EXPECT_EQ(undone.outcome, "ongedaan");
  EXPECT_TRUE(rows().empty());
  ASSERT_TRUE(store->focus().focusStopped());
  EXPECT_EQ(store->focus().focusStopped()->minutes, 0);
  EXPECT_FALSE(store->focus().focusStopped()->course);
  EXPECT_FALSE(setting("sessie"));

  await(store->focus().startFocus(QStringLiteral("bio")));
  const QString id = store->focus().appOnlySession()->id;
  run(60s);
  StopResult stopped = await(store->focus().stopFocus());
  EXPECT_EQ(stopped.outcome, "gestopt");
  EXPECT_EQ(stopped.minutes, 1);
  EXPECT_EQ(stopped.course, "Biologie");
  EXPECT_EQ(store->focus().focusStopped()->course, "Biologie");
  // Exactly one row, starting 60 seconds before now, so the undone session before it left no trace
  // in the file either.
  EXPECT_EQ(rows(), (std::vector<RowSeen>{{isoMoment(folder.time.nowMicros() - 60'000'000), 1, id.toStdString(), "mac"}}));
  EXPECT_FALSE(setting("sessie"));
  EXPECT_FALSE(setting("hartslag"));
  EXPECT_FALSE(setting("blokken"));

  QSignalSpy told(&store->focus(), &FocusControl::focusChanged);
  // The note about the stop lasts four seconds: it is still there at 3999 ms and gone one
  // millisecond later.
  run(3999ms);
  EXPECT_TRUE(store->focus().focusStopped());
  run(1ms);
  EXPECT_FALSE(store->focus().focusStopped());
  EXPECT_GE(told.count(), 1) << "the note's end is told";
}

TEST_F(FocusAppOnly, AMoveInTheFirstMinuteRelabelsAndLaterSplits) {
  open();
  await(store->focus().startFocus(QStringLiteral("wis")));
  const QString id = store->focus().appOnlySession()->id;
  const std::int64_t start = folder.time.nowMicros();
  run(30s);
  // Starting while a session runs moves that session instead of opening a second one. At 30
  // seconds it is still in its first minute, so the course is replaced and no part is closed.
  await(store->focus().startFocus(QStringLiteral("bio")));
  EXPECT_EQ(store->focus().appOnlySession()->courseId, "bio");
  EXPECT_FALSE(store->focus().appOnlySession()->partStart) << "the whole session so far counts for the new course";
  EXPECT_EQ(store->choice().chosenCourseId(), "bio");

  // Together with the first 30 seconds this makes 20.5 minutes, stored as 21. The switch now
  // closes that part under "bio" and begins a new one at this very moment, with the session id
  // unchanged.
  run(20min);
  await(store->focus().setFocusCourse(QStringLiteral("wis")));
  spin();
  ASSERT_TRUE(store->focus().appOnlySession()->partStart);
  EXPECT_EQ(microsOf(*store->focus().appOnlySession()->partStart), folder.time.nowMicros());
  EXPECT_EQ(rows(), (std::vector<RowSeen>{{isoMoment(start), 21, id.toStdString(), "mac"}}));
  const Json stored = folder.stored();
  EXPECT_EQ(stored["study_sessions"][0]["course_id"], "bio");

  run(10min);
  StopResult r = await(store->focus().stopFocus());
  EXPECT_EQ(r.outcome, "gestopt");
  EXPECT_FALSE(r.course) << "a session that switched has no one course";
  // The parts of 21 and 10 minutes add up to 31, though only the second one is written at the
  // stop.
  EXPECT_EQ(r.minutes, 31);
  EXPECT_FALSE(store->focus().focusStopped()->course);
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_EQ(rows()[1].minutes, 10);
}

TEST_F(FocusAppOnly, AStartWithATaskTakesTheTasksCourse) {
  open(Json{{"tasks", {Json{{"id", "t1"}, {"title", "Hoofdstuk 3"}, {"course_id", "bio"}}}}});
  Task task = (*store->tasks())[0];
  // The course passed along is "wis", but the task belongs to "bio" and wins. The task also
  // becomes the plan task of the choice.
  await(store->focus().startFocus(QStringLiteral("wis"), task));
  EXPECT_EQ(store->focus().appOnlySession()->courseId, "bio");
  EXPECT_EQ(store->focus().appOnlySession()->taskId, "t1");
  EXPECT_EQ(store->focus().appOnlySession()->taskName, "Hoofdstuk 3");
  EXPECT_EQ(store->choice().focusPlanTask()->id, "t1");
}

TEST_F(FocusAppOnly, PartsAreCutAtLocalMidnight) {
  open(Json::object(), localMicros(2024, 6, 10, 23, 30));
  await(store->focus().startFocus());
  const std::string id = store->focus().appOnlySession()->id.toStdString();
  // From 23:30 this ends at 00:45, so 30 minutes fall before midnight and 45 after. Both rows keep
  // the same session id, which is how they remain one session.
  run(75min);
  EXPECT_EQ(await(store->focus().stopFocus()).outcome, "gestopt");
  EXPECT_EQ(rows(), (std::vector<RowSeen>{{isoMoment(localMicros(2024, 6, 10, 23, 30)), 30, id, "mac"},
                                          {isoMoment(localMicros(2024, 6, 11, 0, 0)), 45, id, "mac"}}));
  const Json stored = folder.stored();
  for (const Json& row : stored.value("study_sessions", Json::array())) {
    EXPECT_TRUE(row.contains("ended_at"));
    EXPECT_EQ(row["course_id"], "wis") << "no course: the default one";
  }
}

TEST_F(FocusAppOnly, ADayOf23HoursIsOnePartOf1380Minutes) {
  // This holds in a zone that puts its clocks forward on 31 March 2024. The session covers that
  // whole day plus 30 minutes before and 15 after: 30 + 1380 + 15 = 1425 minutes, just under the
  // 24-hour cap that would end it early.
  open(Json::object(), localMicros(2024, 3, 30, 23, 30));
  await(store->focus().startFocus());
  const std::string id = store->focus().appOnlySession()->id.toStdString();
  // The step is worked out from two local moments; a fixed number of hours would miss 00:15 on the
  // wall clock by the skipped hour.
  run(std::chrono::microseconds(localMicros(2024, 4, 1, 0, 15) - localMicros(2024, 3, 30, 23, 30)));
  EXPECT_EQ(await(store->focus().stopFocus()).outcome, "gestopt");
  EXPECT_EQ(rows(), (std::vector<RowSeen>{{isoMoment(localMicros(2024, 3, 30, 23, 30)), 30, id, "mac"},
                                          {isoMoment(localMicros(2024, 3, 31, 0, 0)), 1380, id, "mac"},
                                          {isoMoment(localMicros(2024, 4, 1, 0, 0)), 15, id, "mac"}}));
}

TEST_F(FocusAppOnly, APartOfLessThanHalfAMinuteWritesNothing) {
  // 23:59:45 to 00:01:00: 15 s before midnight round to no minute.
  open(Json::object(), localMicros(2024, 6, 10, 23, 59, 45));
  await(store->focus().startFocus());
  const std::string id = store->focus().appOnlySession()->id.toStdString();
  run(75s);
  EXPECT_EQ(await(store->focus().stopFocus()).outcome, "gestopt");
  // The session as a whole lasted more than a minute, so it is not undone. Its first part is
  // dropped and the 60 seconds after midnight give the single row.
  EXPECT_EQ(rows(), (std::vector<RowSeen>{{isoMoment(localMicros(2024, 6, 11, 0, 0)), 1, id, "mac"}}));
}

// Builds a row as it waits under "blokken". The default session id equals that of the row already
// stored in the next test, which makes each of these a copy of it; the end stays the same whatever
// the minutes say.
Json waiting(const char* start, int minutes, const char* source, const char* session = "s1") {
  return Json{{"course_id", "wis"}, {"started_at", start}, {"minutes", minutes}, {"session_id", session},
              {"source", source}, {"ended_at", "2024-06-10T09:00:00.000Z"}};
}

TEST_F(FocusAppOnly, AStoredPartIsNeverDoubledNorShrunk) {
  open(Json{{"study_sessions",
             {Json{{"id", "r1"}, {"course_id", "wis"}, {"started_at", "2024-06-10T08:00:00.000Z"},
                   {"minutes", 30}, {"session_id", "s1"}, {"source", "mac"}}}}});
  struct Case {
    const char* name;
    Json row;
    std::int64_t minutes;
    const char* source;
  };
  // The cases build on each other, as the file is not reset between them: 30 minutes stay 30 for
  // an equal or shorter copy and grow to 40 for a longer one. An iPad copy does not replace the
  // Mac's row even with 50 minutes, while an iPhone copy does even with 35. The first case starts
  // 0.4 seconds later than the stored row and still counts as the same part.
  const Case cases[] = {
      {"the same again", waiting("2024-06-10T08:00:00.400Z", 30, "mac"), 30, "mac"},
      {"a shorter copy", waiting("2024-06-10T08:00:00Z", 20, "mac"), 30, "mac"},
      {"a longer copy", waiting("2024-06-10T08:00:00Z", 40, "mac"), 40, "mac"},
      {"an ipad copy", waiting("2024-06-10T08:00:00Z", 50, "ipad"), 40, "mac"},
      {"an iphone copy", waiting("2024-06-10T08:00:00Z", 35, "iphone"), 35, "iphone"},
  };
  for (const Case& c : cases) {
    memory.write("blokken", Json::array({c.row}));
    await(store->ticker().saveWaitingBlocks());
    const Json stored = folder.stored()["study_sessions"];
    ASSERT_EQ(stored.size(), 1u) << c.name;
    EXPECT_EQ(stored[0]["minutes"], c.minutes) << c.name;
    EXPECT_EQ(stored[0]["source"], c.source) << c.name;
    // The queue is emptied even when the copy changed nothing; otherwise it would be offered again
    // at every save.
    EXPECT_FALSE(setting("blokken")) << c.name;
  }
}

TEST_F(FocusAppOnly, WhenTheFirstQueuedRowFailsNoLaterRowIsTried) {
  testing::FailingFileSystem failing;
  // Must be in place before open(), which creates the backend from these services. No failure is
  // set yet, so loading can still write.
  folder.services.files = &failing;
  open();
  const Json queue = Json::array({waiting("2024-06-10T08:00:00Z", 10, "mac", "a"),
                                  waiting("2024-06-10T09:00:00Z", 20, "mac", "b")});
  memory.write("blokken", queue);
  int writes = 0;
  failing.failWhen = [&](const std::string& operation, const QString& path) {
    if (operation == "write" && path.contains(QStringLiteral("vamsu"))) ++writes;
    return operation == "write" && path.contains(QStringLiteral("vamsu"));
  };
  await(store->ticker().saveWaitingBlocks());
  // The queue must come back whole and in its old order, since it is the only place where these
  // minutes still exist. The error is shown on the store as well.
  EXPECT_EQ(setting("blokken"), queue);
  EXPECT_TRUE(folder.stored()["study_sessions"].empty());
  EXPECT_TRUE(store->error());
  const int triedOnce = writes;

  // The same call works once writing does: both rows arrive and only then is the queue cleared.
  failing.failWhen = nullptr;
  await(store->ticker().saveWaitingBlocks());
  EXPECT_EQ(folder.stored()["study_sessions"].size(), 2u);
  EXPECT_FALSE(setting("blokken"));
  EXPECT_GT(triedOnce, 0);
}

TEST_F(FocusAppOnly, AtTheCapTheSessionEndsWithItsRowsAndTellsTheHost) {
  open();
  await(store->focus().startFocus(QStringLiteral("wis")));
  const std::int64_t start = folder.time.nowMicros();
  // Exactly the cap of 24 hours, reached without any stop from the user.
  run(24h);
  EXPECT_FALSE(store->focus().focusRunning());
  EXPECT_TRUE(store->focus().capped());
  std::int64_t total = 0;
  // The minutes are summed because a session this long crosses midnight and is stored in parts;
  // together they must make 1440.
  for (const RowSeen& r : rows()) total += r.minutes;
  EXPECT_EQ(total, 24 * 60);
  const Json stored = folder.stored();
  std::string lastEnd;
  for (const Json& row : stored.value("study_sessions", Json::array())) lastEnd = std::max(lastEnd, row.value("ended_at", ""));
  // The last part ends at the start plus 24 hours, given here in microseconds.
  EXPECT_EQ(lastEnd, isoMoment(start + 86'400'000'000LL));
  EXPECT_EQ(std::count(menuBar.begin(), menuBar.end(), "klaar"), 1);
  // The mark that the cap was reached stays for one minute, then clears by itself.
  run(59s);
  EXPECT_TRUE(store->focus().capped());
  run(1s);
  EXPECT_FALSE(store->focus().capped());
}

TEST_F(FocusAppOnly, ABlockThatEndsTellsTheHost) {
  open();
  await(store->lengths().setFocusLength(25));
  await(store->focus().startFocus());
  // One second before the end of the block the host has heard nothing; the next second brings a
  // single call.
  run(25min - 1s);
  EXPECT_TRUE(menuBar.empty());
  run(1s);
  EXPECT_EQ(menuBar, std::vector<std::string>{"klaar"});
}

TEST_F(FocusAppOnly, ARestartAfterALongAbsenceEndsAtTheLastBeatAndStoresAMinuteLater) {
  const std::int64_t start = folder.time.nowMicros();
  FocusSession s;
  s.id = QStringLiteral("mac-abc-1");
  s.start = momentOfMicros(start - 3'600'000'000LL);  // an hour ago
  s.courseId = QStringLiteral("wis");
  s.courseName = QStringLiteral("WIS");
  memory.write("sessie", s.toJson());
  // The beat is kept in milliseconds, hence the division. The session began 60 minutes ago and was
  // last seen alive 20 minutes ago, so 40 minutes count and the absence does not.
  memory.write("hartslag", Json{{"id", "mac-abc-1"}, {"op", (start - 1'200'000'000LL) / 1000}});  // 20 min ago
  open();
  EXPECT_FALSE(store->focus().focusRunning());
  EXPECT_FALSE(setting("sessie"));
  EXPECT_TRUE(rows().empty()) << "storing waits a minute after an absence";
  // Until then the finished part waits in the queue, and it leaves the queue when the row has been
  // written.
  EXPECT_TRUE(setting("blokken"));
  run(60s);
  EXPECT_EQ(rows(), (std::vector<RowSeen>{{isoMoment(start - 3'600'000'000LL), 40, "mac-abc-1", "mac"}}));
  EXPECT_FALSE(setting("blokken"));
}

TEST_F(FocusAppOnly, ARestartWithinTheLimitGoesOn) {
  const std::int64_t start = folder.time.nowMicros();
  FocusSession s;
  s.id = QStringLiteral("mac-abc-2");
  s.start = momentOfMicros(start - 600'000'000LL);
  memory.write("sessie", s.toJson());
  // Two minutes since the last beat is short enough to carry on, unlike the twenty of the test
  // before.
  memory.write("hartslag", Json{{"id", "mac-abc-2"}, {"op", (start - 120'000'000LL) / 1000}});
  open();
  ASSERT_TRUE(store->focus().focusRunning());
  EXPECT_EQ(store->focus().appOnlySession()->id, "mac-abc-2");
  run(5s);
  // The ticks count from the reopening, not from the start ten minutes ago.
  EXPECT_EQ(store->ticker().tick(), 5);
}

TEST_F(FocusAppOnly, ASessionAnotherDeviceRecordedIsNotTakenUp) {
  FocusSession s;
  s.id = QStringLiteral("mac-abc-3");
  s.start = momentOfMicros(folder.time.nowMicros() - 600'000'000LL);
  memory.write("sessie", s.toJson());
  // A row with the same session id is already in the file, from an iPhone. Taking the session up
  // again would count its time twice, so the saved session is dropped on loading.
  open(Json{{"study_sessions",
             {Json{{"id", "r"}, {"started_at", "2024-06-10T05:00:00Z"}, {"minutes", 5}, {"session_id", "mac-abc-3"},
                   {"source", "iphone"}}}}});
  EXPECT_FALSE(store->focus().focusRunning());
  EXPECT_FALSE(setting("sessie"));
}

// ---- choice and countdown --------------------------------------------------

TEST_F(FocusAppOnly, TheDefaultCourseFollowsItsOrderOfRules) {
  struct Case {
    const char* name;
    const char* lang;
    Json courses;
    Json sessions;
    std::optional<const char*> chosen;
    std::optional<const char*> expected;
  };
  // Spaces and capitals must not matter for the name. Its sort of 3 puts it behind "Alfa", so
  // picking it proves that the name goes before the order.
  const Json general = course("f", " FoCuS ", 3);
  // Each case leaves out the stronger rules to reach the next one. In German "fokus" wins over
  // "focus" although it sorts later. The newest session points to a course that no longer exists,
  // so the one before it decides and gives "b". A chosen course beats the general one, but a
  // choice that was deleted falls back to it.
  const Case cases[] = {
      {"none without courses or programmes", "nl", Json::array(), Json::array(), std::nullopt, std::nullopt},
      {"the general course", "nl", {course("a", "Alfa", 1), general}, Json::array(), std::nullopt, "f"},
      {"Fokus first in German", "de", {course("a", "Alfa", 1), general, course("k", "fokus", 4)}, Json::array(),
       std::nullopt, "k"},
      {"else the first by sort", "nl", {course("b", "Beta", 2), course("a", "Alfa", 1)}, Json::array(), std::nullopt,
       "a"},
      {"the newest session's course", "nl", {course("a", "Alfa", 1), general, course("b", "Beta", 2)},
       {Json{{"id", "1"}, {"course_id", "b"}, {"started_at", "2024-06-09T08:00:00Z"}, {"minutes", 5}},
        Json{{"id", "2"}, {"course_id", "gone"}, {"started_at", "2024-06-10T08:00:00Z"}, {"minutes", 5}}},
       std::nullopt, "b"},
      {"the chosen course", "nl", {course("a", "Alfa", 1), general}, Json::array(), "a", "a"},
      {"a deleted choice no longer counts", "nl", {course("a", "Alfa", 1), general}, Json::array(), "gone", "f"},
  };
  for (const Case& c : cases) {
    useAppLocale(QString::fromLatin1(c.lang));
    // The old store goes first, so it cannot act on the memory and tables that are replaced for
    // the next case.
    store.reset();
    if (c.chosen) {
      memory.write("focusvak", Json{{"id", *c.chosen}, {"blijft", true}});
    } else {
      memory.write("focusvak", std::nullopt);
    }
    Json tables{{"courses", c.courses}, {"study_sessions", c.sessions}};
    // A programme without courses gets its general activity from the upkeep.
    if (c.courses.empty()) tables["programs"] = Json::array();
    open(tables);
    if (c.chosen) await(store->focus().setFocusCourse(QString::fromLatin1(*c.chosen)));
    const auto got = store->choice().defaultFocusCourse();
    EXPECT_EQ(got ? std::optional<std::string>(got->id.toStdString()) : std::nullopt,
              c.expected ? std::optional<std::string>(*c.expected) : std::nullopt)
        << c.name;
  }
  // The local word comes first and "focus" stays as the second name, both in lower case.
  EXPECT_EQ(FocusChoice::focusNames(QStringLiteral("Fokus")), QStringList({"fokus", "focus"}));
}

TEST_F(FocusAppOnly, LengthsAreClamped) {
  // A countdown goes to the nearest five minutes and then stays within 5 to 775: 7 gives 5, 8
  // gives 10, and 777 gives 775.
  for (const auto& [given, expected] : std::vector<std::pair<int, int>>{{0, 5}, {7, 5}, {8, 10}, {777, 775}, {1000, 775}}) {
    EXPECT_EQ(focusCountdownClamp(given), expected) << given;
  }
  open();
  // The block length has limits of its own, 15 to 780. Zero and anything below it mean no block,
  // so they are not lifted to 15.
  for (const auto& [given, expected] : std::vector<std::pair<int, int>>{{5, 15}, {900, 780}, {0, 0}, {-3, 0}, {50, 50}}) {
    await(store->lengths().setFocusLength(given));
    EXPECT_EQ(store->lengths().blockMinutes(), expected) << given;
    // A missing key counts as 0 here, so the check holds whether no block is stored as zero or not
    // at all.
    EXPECT_EQ(setting("bloklengte").value_or(Json(0)), expected) << given;
  }
}

TEST_F(FocusAppOnly, AOneOffLengthLeavesTheStandardAlone) {
  open();
  await(store->lengths().setFocusMode(true, 30));
  EXPECT_EQ(setting("aftellen"), Json(30));
  // The 20 minutes are kept apart, with a mark that they are not used yet. The block and the
  // countdown follow them, while the standard of 30 remains in memory for later.
  await(store->lengths().setFocusSessionMinutes(20));
  EXPECT_EQ(setting("aftellen"), Json(30));
  EXPECT_EQ(store->lengths().countdownMinutes(), 30);
  EXPECT_TRUE(store->lengths().oneOffAt());
  EXPECT_EQ(store->lengths().blockMinutes(), 20);
  EXPECT_EQ((*setting("aftellenEenmalig"))["gebruikt"], false);
  EXPECT_TRUE(store->lengths().focusCountsDown());
  EXPECT_EQ(store->lengths().focusCountdownMinutes(), 20);
}

TEST_F(FocusAppOnly, ThePlanTaskCountsOnlyTodayAndUntilDone) {
  open(Json{{"tasks",
             {Json{{"id", "t1"}, {"title", "Open"}, {"course_id", "wis"}},
              Json{{"id", "t2"}, {"title", "Klaar"}, {"course_id", "wis"}, {"done", true}}}}});
  await(store->focus().startFocus(std::nullopt, (*store->tasks())[0]));
  // Stopped at once, so the session itself is undone; its task remains the plan for today all the
  // same.
  await(store->focus().stopFocus());
  EXPECT_EQ(store->choice().focusPlanTask()->id, "t1");
  run(24h);
  EXPECT_FALSE(store->choice().focusPlanTask()) << "yesterday's plan task";
  // The task can be done already when the session starts; it then does not become the plan task.
  await(store->focus().startFocus(std::nullopt, (*store->tasks())[1]));
  EXPECT_FALSE(store->choice().focusPlanTask()) << "a done task";
}

}  // namespace
}  // namespace vamsu::app
