/*
 * Drives one device's study backend through real files in a temporary folder, with the clock, the
 * timers and the cloud host faked and failures of the file layer injected. Most tests write a
 * study file, open a backend on it, call it or change the file behind its back, and then compare
 * the file on disk with the tables in memory. Calls answer through futures, so `finish` or
 * `failureOf` pumps the event loop until the answer comes, and `spin` lets follow-up work and
 * signals through. The fake clock stands still until a test advances it, which keeps the watch,
 * the backup timer and the load deadline out of other steps. The later fixture moves a study into
 * and out of the shared cloud folder.
 */
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

#include "tests/support/FakeFiles.h"
#include "tests/support/FakeTime.h"
#include "tests/app/study/StudyTestSupport.h"
#include "app/data/AppError.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::FailingFileSystem;
using testing::FakeCloudHost;
using testing::FakeTime;
using testing::failureOf;
using testing::finish;
using testing::readText;
using testing::spin;
using testing::writeText;

// A study text with `n` rows of a table (and one programme when asked).
std::string studyWith(int tasks, bool program = true, const char* table = "tasks") {
  // The programme counts as a row too: `studyWith(3)` holds 4 rows, and the guards tested below
  // reckon with that total. The ids run from t0 whichever table is asked for, so two studies
  // differ by table and count, not by id.
  Json tables = Json::object();
  if (program) tables["programs"] = Json::array({Json{{"id", "p"}, {"name", "Studie"}}});
  Json rows = Json::array();
  for (int i = 0; i < tasks; ++i) rows.push_back(Json{{"id", "t" + std::to_string(i)}, {"title", "taak"}});
  // Stored even with zero rows, so `studyWith(0, false, "goals")` is a study with an empty table
  // and no row at all.
  tables[table] = rows;
  return encodeJson(Json{{"version", 1}, {"tables", tables}}, 2);
}

// Compares studies by the ids of one table, whatever the order or layout of the text. A row
// without an id adds the empty string, and duplicates collapse, so use it for membership and not
// to count rows.
std::set<std::string> idsIn(const std::string& text, const char* table) {
  std::set<std::string> ids;
  const Study study = parseStudy(text);
  for (const Row& r : study.rows(table)) ids.insert(r->json().value("id", std::string()));
  return ids;
}

// The services hold plain pointers to the fakes, so a backend may not outlive the fixture. The
// order of the members matters as well: `nudge` is built from `time`, and `services`, declared
// last, goes first.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a container the device has no cloud, although `cloudAllowed` is true; a test opts in
    // with `useCloud`.
    host->folder = std::nullopt;
    services.files = &files;
    services.clock = &time;
    services.timers = &time;
    services.host = host;
    services.nudge = &nudge;
    services.dataFolder = dir.filePath("data");
    services.support = dir.filePath("support");
    services.cloudAllowed = true;
  }

  QString studyFile() const { return dir.filePath("data/vamsu.json"); }
  QString cloudFolder() const { return dir.filePath("cloud/Documents"); }
  QString cloudFile() const { return cloudFolder() + "/vamsu.json"; }

  // Makes the container available. With `marker` the support folder also says that this device
  // already uses the cloud study, so the next `open` starts there; without it a backend opens on
  // its own file and has to join first.
  void useCloud(bool marker) {
    host->folder = cloudFolder();
    QDir().mkpath(cloudFolder());
    if (marker) writeText(dir.filePath("support/icloud-studie"), "");
  }

  // Gives null when opening failed, besides the failed expectation. The clock does not move here,
  // so an opening that has to wait for a deadline cannot be tested through this helper. The extra
  // `spin` lets work that opening left queued, such as a first backup, run before the test looks.
  std::shared_ptr<LocalBackend> open(const BackendServices& s) {
    auto opened = LocalBackend::open(s);
    EXPECT_TRUE(finish(opened));
    spin();
    return opened.hasValue() ? opened.value() : nullptr;
  }
  std::shared_ptr<LocalBackend> open() { return open(services); }

  QTemporaryDir dir;
  FailingFileSystem files;
  FakeTime time{1'718'000'000'000'000};  // 2024-06-10, 08:13 in Amsterdam
  std::shared_ptr<FakeCloudHost> host = std::make_shared<FakeCloudHost>();
  DownloadNudge nudge{time};
  BackendServices services;
};

TEST_F(BackendTest, BackToBackInsertsRunInTurnWithoutReadingTheFile) {
  writeText(studyFile(), studyWith(1));
  auto backend = open();
  ASSERT_TRUE(backend);
  int reads = 0;
  // Set after opening, so the reads of the first load are not counted. Answering false lets every
  // operation through: the hook is a counter here, not a failure.
  files.failWhen = [&](const std::string& op, const QString&) {
    reads += op == "read";
    return false;
  };
  QSignalSpy written(backend.get(), &LocalBackend::written);
  QSignalSpy changes(backend.get(), &LocalBackend::changes);
  auto first = backend->insert("tasks", Json{{"title", "een"}});
  // The id comes second on purpose: the expected text below shows it moved to the front.
  auto second = backend->insert("tasks", Json{{"title", "twee"}, {"id", "eigen"}});
  EXPECT_FALSE(first.isDone());  // nothing runs inside the call
  // Waiting for the second is enough, since the commits run in turn and the first has to be done
  // by then.
  ASSERT_TRUE(finish(second));
  spin();
  EXPECT_TRUE(first.hasValue() && second.hasValue());
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(written.count(), 2);
  // A backend's own commits are told through `written`; `changes` is for what came from outside.
  EXPECT_EQ(changes.count(), 0);
  const Rows tasks = parseStudy(readText(studyFile())).rows("tasks");
  ASSERT_EQ(tasks.size(), 3u);
  // Made in the same microsecond, told apart by the counter; the caller's
  // own id wins and keeps the first place.
  EXPECT_EQ(encodeJson(tasks[1]->json()), R"({"id":"gwzaayjym80","created_at":"2024-06-10T06:13:20.000Z","title":"een"})");
  EXPECT_EQ(encodeJson(tasks[2]->json()), R"({"id":"eigen","created_at":"2024-06-10T06:13:20.000Z","title":"twee"})");
  // The stamp in memory matches the file after both commits, so the backend's own writes do not
  // look like another process's change.
  EXPECT_EQ(backend->stamp(), backend->storage().stamp().value());
}

TEST_F(BackendTest, AChangeByAnotherProcessIsPickedUpAndBuiltOn) {
  writeText(studyFile(), studyWith(2));
  auto backend = open();
  QSignalSpy changes(backend.get(), &LocalBackend::changes);
  writeText(studyFile(), studyWith(5, true, "goals"));  // a different study, written in place
  spin();
  // Events have run but no time has passed, so the watch has not looked yet.
  EXPECT_EQ(backend->tables().rows("goals").size(), 0u);
  time.advance(2s);  // the watch
  spin();
  EXPECT_EQ(backend->tables().rows("goals").size(), 5u);
  std::set<QString> announced;
  for (const auto& args : changes) announced.insert(args.at(0).toString());
  // A table that disappeared (tasks) is announced as well as the new one, and so is programs,
  // though its row has the same content.
  EXPECT_EQ(announced, (std::set<QString>{"programs", "tasks", "goals"}));

  ASSERT_TRUE(finish(backend->insert("goals", Json{{"title", "x"}})));
  EXPECT_EQ(parseStudy(readText(studyFile())).rows("goals").size(), 6u);

  // Changed again, and a commit comes before the watch: it reads first.
  writeText(studyFile(), studyWith(3, true, "week_logs"));
  // The new file has 4 rows against the 7 in memory (a programme and 6 goals). That is more than
  // half, so the loss guard lets it in and the insert builds on it, giving 4 week logs. The spy is
  // cleared so that the earlier announcements do not count.
  changes.clear();
  ASSERT_TRUE(finish(backend->insert("week_logs", Json{{"label", "w"}})));
  spin();
  EXPECT_EQ(parseStudy(readText(studyFile())).rows("week_logs").size(), 4u);
  EXPECT_GE(changes.count(), 3);
}

// The watch is armed to the clock's even seconds, wherever the opening
// ended, so it wakes the process together with the app's other timers.
TEST_F(BackendTest, TheWatchFallsOnTheClocksEvenSeconds) {
  // The clock stands at 1.3 s past an even second, so the next one is 700 ms away: nothing at 699
  // ms, the read at 700. A watch of two seconds counted from the opening would come too late for
  // this.
  time.setMicros(1'718'000'001'300'000);
  writeText(studyFile(), studyWith(2));
  auto backend = open();
  writeText(studyFile(), studyWith(3, true, "goals"));
  time.advance(699ms);
  spin();
  EXPECT_EQ(backend->tables().rows("goals").size(), 0u) << "not before the even second";
  time.advance(1ms);
  spin();
  EXPECT_EQ(backend->tables().rows("goals").size(), 3u);
  writeText(studyFile(), studyWith(4, true, "goals"));
  time.advance(1999ms);
  spin();
  EXPECT_EQ(backend->tables().rows("goals").size(), 3u) << "not before the next even second";
  time.advance(1ms);
  spin();
  EXPECT_EQ(backend->tables().rows("goals").size(), 4u);
}

TEST_F(BackendTest, LossGuardOfCommits) {
  struct Case {
    const char* name;
    // Totals including the programme, which is why the tasks below number one less.
    int before, after;
    // How many rows the edit says it removes on purpose. It need not match the real loss: 1 is
    // enough to let 51 rows go.
    std::size_t removed;
    bool keepProgram;
    bool written;
  } cases[] = {
      {"half stays", 100, 50, 0, true, true},
      {"below half", 100, 49, 0, true, false},
      {"below half, removed on purpose", 100, 49, 1, true, true},
      {"every programme lost", 100, 100, 0, false, false},
  };
  for (const auto& c : cases) {
    writeText(studyFile(), studyWith(c.before - 1));
    auto backend = open();
    const std::string before = readText(studyFile());
    auto merged = backend->syncRooster([&](const Study& base, std::int64_t, const auto&) {
      Study next = base;
      // Keeps the first `after - 1` tasks; with the programme that makes `after` rows.
      next.put("tasks", Rows(base.rows("tasks").begin(), base.rows("tasks").begin() + (c.after - 1)));
      if (!c.keepProgram) {
        // The goal makes up for the lost programme: 99 tasks and 1 goal are still 100 rows, so the
        // refusal can come from the missing programme alone and not from the count.
        next.removeTable("programs");
        next.put("goals", Rows{makeRow(Json{{"id", "g"}})});
      }
      return std::optional<StudyEdit>(StudyEdit{c.removed, next});
    });
    if (c.written) {
      EXPECT_EQ(failureOf(merged), "") << c.name;
      EXPECT_NE(readText(studyFile()), before) << c.name;
    } else {
      EXPECT_EQ(failureOf(merged), "Niet bewaard: er zou te veel verdwijnen.") << c.name;
      EXPECT_EQ(readText(studyFile()), before) << c.name;
      // A refused edit must not linger in memory either, or a later commit would write it after
      // all.
      EXPECT_EQ(backend->tables().rowCount(), static_cast<std::size_t>(c.before)) << c.name;
    }
  }
}

TEST_F(BackendTest, DeletingMostRowsOnPurposeIsWritten) {
  Json grades = Json::array();
  for (int i = 0; i < 7; ++i) grades.push_back(Json{{"id", "g" + std::to_string(i)}, {"course_id", "c"}});
  writeText(studyFile(), encodeJson(Json{{"tables", Json{{"programs", Json::array({Json{{"id", "p"}}})},
                                                          {"courses", Json::array({Json{{"id", "c"}}})},
                                                          {"grade_items", grades},
                                                          {"tasks", Json::array({Json{{"id", "t"}}})}}}}));
  auto backend = open();
  // A programme, a course, 7 grades and a task. Removing the course takes its grades along, so 8
  // of 10 rows go and 2 stay, far below half, and the guard has to accept it as meant.
  ASSERT_EQ(backend->tables().rowCount(), 10u);
  EXPECT_EQ(failureOf(backend->remove("courses", "c")), "");
  EXPECT_EQ(parseStudy(readText(studyFile())).rowCount(), 2u);
}

TEST_F(BackendTest, RefusalsLeaveEverythingAsItWas) {
  writeText(studyFile(), studyWith(3));
  auto backend = open();
  const std::string before = readText(studyFile());
  QSignalSpy written(backend.get(), &LocalBackend::written);

  EXPECT_EQ(failureOf(backend->update("tasks", "weg", Json{{"title", "x"}})), "Dit staat er niet meer.");
  // Removing a row that is already gone succeeds, unlike updating one, but it writes nothing: the
  // file stays the same and `written` is still at zero at the end.
  EXPECT_EQ(failureOf(backend->remove("tasks", "weg")), "");
  EXPECT_EQ(readText(studyFile()), before);

  // The first programme while a study arrived: that study is taken over.
  writeText(studyFile(), "{}");
  auto empty = open();
  // Written after `empty` opened, so that backend still believes there is no study when it is
  // asked for the first programme. The commit finds the arrived one and gives way to it.
  writeText(studyFile(), studyWith(2));
  const std::string arrived = readText(studyFile());
  EXPECT_EQ(failureOf(empty->insert("programs", Json{{"name", "Nieuw"}})), "Je gegevens staan er al.");
  EXPECT_EQ(readText(studyFile()), arrived);
  EXPECT_EQ(empty->tables().rows("tasks").size(), 2u);

  // A write that fails: nothing changes, and the file is read again.
  files.failWhen = [](const std::string& op, const QString&) { return op == "rename"; };
  // `backend` still has its 4 old rows in memory here, while the file now holds 3. The rename
  // fails after the new content was prepared, so the test shows that neither the file nor the
  // memory ends up with the refused task.
  EXPECT_EQ(failureOf(backend->insert("tasks", Json{{"title", "x"}})), "Opslaan lukte niet.");
  files.failWhen = nullptr;
  spin();
  EXPECT_EQ(readText(studyFile()), arrived);
  EXPECT_EQ(backend->tables().rows("tasks").size(), 2u);  // what the file holds now
  // The spy watches `backend` alone; the other backend has its own signals.
  EXPECT_EQ(written.count(), 0);
}

TEST_F(BackendTest, AVanishedOrShrunkenFileIsNotTakenOver) {
  writeText(studyFile(), studyWith(9));
  auto backend = open();
  QSignalSpy errors(backend.get(), &LocalBackend::readErrorChanged);
  QFile::remove(studyFile());
  // A missing file does not count as an empty study: writing here would replace the user's data
  // with whatever one device remembers. The insert therefore fails, the 10 rows stay in memory and
  // no new file appears.
  EXPECT_EQ(failureOf(backend->insert("tasks", Json{{"title", "x"}})), "Je gegevens zijn nu niet te lezen.");
  EXPECT_EQ(backend->readError(), QString("Je gegevens zijn nu niet te lezen."));
  EXPECT_EQ(errors.count(), 1);
  EXPECT_EQ(backend->tables().rowCount(), 10u);
  EXPECT_FALSE(QFile::exists(studyFile()));

  writeText(studyFile(), studyWith(3));  // 4 of 10 rows
  EXPECT_EQ(failureOf(backend->refresh()), "Je gegevens zijn nu niet te lezen.");
  EXPECT_EQ(backend->tables().rowCount(), 10u);
  // Chosen on purpose (the retry of the error view): taken over, as it
  // still has its programme.
  EXPECT_EQ(failureOf(backend->reload()), "");
  EXPECT_EQ(backend->tables().rowCount(), 4u);
  EXPECT_EQ(backend->readError(), std::nullopt);
  writeText(studyFile(), "{}");
  // Even a deliberate reload needs a programme in the file when there is a study in memory, so the
  // 4 rows stay.
  EXPECT_EQ(failureOf(backend->reload()), "Je gegevens zijn nu niet te lezen.");
  EXPECT_EQ(backend->tables().rowCount(), 4u);
}

TEST_F(BackendTest, SelectOrdersWithAbsentValuesLast) {
  Json activity = Json::array();
  for (int i = 0; i < 70; ++i) {
    Json r{{"id", i}};
    // Each tenth row has no moment (ids 0 to 60, 7 rows). With the explicit null of id 99 that
    // makes 8 without one and 63 with one, of 71.
    if (i % 10 != 0) r["at"] = isoMoment(1'700'000'000'000'000 + i * 1'000'000LL);
    activity.push_back(r);
  }
  activity.push_back(Json{{"id", 99}, {"at", nullptr}});
  writeText(studyFile(), encodeJson(Json{{"tables", Json{{"activity", activity}}}}));
  auto backend = open();
  const Rows newest = backend->select("activity", std::string("at"), false, 60);
  ASSERT_EQ(newest.size(), 60u);
  EXPECT_EQ(newest.front()->json().at("id"), 69);
  EXPECT_EQ(newest[58]->json().at("id"), 5);
  EXPECT_EQ(newest[59]->json().at("id"), 4);  // 1 to 3 and the absent ones fall off
  const Rows all = backend->select("activity", std::string("at"), true);
  // The direction turns the dated rows around but not the absent ones: ascending starts at id 1,
  // and the last 8 places still belong to the rows without a moment.
  EXPECT_EQ(all.front()->json().at("id"), 1);
  for (std::size_t i = all.size() - 8; i < all.size(); ++i) EXPECT_FALSE(all[i]->json().contains("at") && !all[i]->json().at("at").is_null());
  EXPECT_TRUE(backend->select("nothing").empty());
}

TEST_F(BackendTest, FirstLoadGivesUpWaitingAfterTwoSeconds) {
  useCloud(true);
  writeText(cloudFile(), studyWith(2));
  // Set before opening, because the first load asks the host for the source record and the fake
  // decides at that call whether to hold the answer.
  host->holdSource = true;  // a slow host keeps the first load waiting
  auto opened = LocalBackend::open(services);
  spin();
  EXPECT_FALSE(opened.isDone());
  time.advance(1999ms);
  spin();
  EXPECT_FALSE(opened.isDone());
  time.advance(1ms);
  ASSERT_TRUE(finish(opened));
  auto backend = opened.value();
  // The opening succeeds with a backend that has no study yet, and the error text tells the screen
  // why. The load itself is not given up: the release below completes it.
  EXPECT_EQ(backend->readError(), QString("Je gegevens worden opgehaald"));
  EXPECT_TRUE(backend->inCloud());
  // No backup before the study has been read.
  EXPECT_FALSE(QDir(cloudFolder() + "/Back-ups").exists());
  host->release();
  spin();
  EXPECT_EQ(backend->readError(), std::nullopt);
  EXPECT_EQ(backend->tables().rows("tasks").size(), 2u);
  EXPECT_TRUE(QFile::exists(cloudFolder() + "/Back-ups/vamsu-2024-06-10.json"));

  // A cloud study on its way, with nothing in memory, reads as fetching.
  QTemporaryDir other;
  // The copy shares the files, the clock and the nudge, but gets its own support folder and host,
  // so the first study cannot be mistaken for this one.
  BackendServices s = services;
  s.support = other.filePath("support");
  auto otherHost = std::make_shared<FakeCloudHost>();
  otherHost->folder = other.filePath("Documents");
  s.host = otherHost;
  // iCloud leaves a placeholder with such a name for a file that is not downloaded yet. The study
  // exists but cannot be read.
  writeText(other.filePath("Documents/.vamsu.json.icloud"), "");
  writeText(other.filePath("support/icloud-studie"), "");
  auto waiting = open(s);
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->readError(), QString("Je gegevens worden opgehaald"));
}

TEST_F(BackendTest, BackupsOnlyInTheCloudAndEverySixHours) {
  writeText(studyFile(), studyWith(1));
  auto local = open();
  EXPECT_FALSE(QDir(dir.filePath("data/Back-ups")).exists());
  useCloud(true);
  writeText(cloudFile(), studyWith(1));
  auto cloud = open();
  EXPECT_TRUE(QFile::exists(cloudFolder() + "/Back-ups/vamsu-2024-06-10.json"));
  // From 06:13 UTC on the 10th, 18 hours lead to 00:13 UTC on the 11th, which is the 11th in
  // Amsterdam too, so the name of the backup does not depend on the zone.
  time.advance(std::chrono::hours(18));  // past midnight: the next 6-hour run makes the next day's
  spin();
  EXPECT_TRUE(QFile::exists(cloudFolder() + "/Back-ups/vamsu-2024-06-11.json"));
}

// Adds the folder where a move sets aside the study it does not keep. It lies in the device's
// support folder, apart from the daily backups beside the cloud study.
class CloudMoveTest : public BackendTest {
 protected:
  QString kept(const QString& name) const { return dir.filePath("support/Reservekopieën/") + name + ".json"; }
};

TEST_F(CloudMoveTest, JoiningKeepsTheSharedStudyAndSetsOursAside) {
  writeText(studyFile(), studyWith(3));
  auto backend = open();
  useCloud(false);
  writeText(cloudFile(), studyWith(5, true, "goals"));
  const std::string shared = readText(cloudFile());
  QSignalSpy changes(backend.get(), &LocalBackend::changes);
  // True keeps the study that is already in the cloud and sets this device's own aside; false puts
  // this device's study in its place and sets the shared one aside.
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)), "");
  spin();
  EXPECT_TRUE(backend->inCloud());
  EXPECT_EQ(backend->tables().rows("goals").size(), 5u);
  EXPECT_EQ(readText(cloudFile()), shared);
  EXPECT_EQ(idsIn(readText(kept("tirlu-voor-icloud-2024-06-10")), "tasks"), idsIn(studyWith(3), "tasks"));
  // The shared study keeps its origin, so no new source record is made.
  EXPECT_TRUE(host->saved.empty());
  EXPECT_TRUE(QFile::exists(dir.filePath("support/icloud-studie")));
  EXPECT_GE(changes.count(), 3);
  // Already in the cloud: nothing happens.
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)), "");
  EXPECT_FALSE(QFile::exists(kept("tirlu-voor-icloud-2024-06-10-2")));
}

TEST_F(CloudMoveTest, JoiningReplacesTheSharedStudyAndOtherDevicesTakeItOverOnce) {
  useCloud(false);
  writeText(cloudFile(), studyWith(20, true, "goals"));
  // Another device has the shared study open.
  QTemporaryDir elsewhere;
  // The host stays the same object, so a source record saved by one device is read by the other;
  // only the support and data folders differ.
  BackendServices other = services;
  other.support = elsewhere.filePath("support");
  other.dataFolder = elsewhere.filePath("data");
  writeText(elsewhere.filePath("support/icloud-studie"), "");
  auto theirs = open(other);
  ASSERT_TRUE(theirs && theirs->inCloud());
  EXPECT_EQ(theirs->sourceAt(), 0);

  writeText(studyFile(), studyWith(3));
  auto backend = open();
  // Gives the source record a moment of its own: 1718000000000 ms plus 1000. It stops at an odd
  // second, before the other device's watch falls, so that one takes the study over in the
  // explicit refresh.
  time.advance(1s);
  EXPECT_EQ(failureOf(backend->joinCloud("mac", false)), "");
  EXPECT_EQ(readText(cloudFile()), studyWith(3));
  EXPECT_EQ(idsIn(readText(kept("tirlu-icloud-vervangen-2024-06-10")), "goals").size(), 20u);
  ASSERT_EQ(host->saved.size(), 1u);
  EXPECT_EQ(host->saved[0], R"({"toestel":"mac","op":1718000001000})");
  EXPECT_EQ(readText(cloudFolder() + "/bron.json"), host->saved[0]);
  EXPECT_EQ(backend->sourceAt(), 1718000001000);
  EXPECT_EQ(backend->tables().rows("tasks").size(), 3u);

  // 4 rows where it had 21: taken over because the source record is new.
  EXPECT_EQ(failureOf(theirs->refresh()), "");
  EXPECT_EQ(theirs->tables().rowCount(), 4u);
  // Only once: a later shrink is refused again.
  writeText(cloudFile(), studyWith(0, false, "goals"));
  EXPECT_EQ(failureOf(theirs->refresh()), "Je gegevens zijn nu niet te lezen.");
}

TEST_F(CloudMoveTest, JoiningWaitsForAStudyOnItsWayAndFailsWithoutACloud) {
  writeText(studyFile(), studyWith(3));
  auto backend = open();
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)).left(26), "De cloudmap van TIRLU is n");

  useCloud(false);
  // The record names a source device, but there is no study file yet: it must still be on its way.
  // Joining now would put this device's study where that one is about to arrive.
  host->record = R"({"toestel":"iphone","op":5})";
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)),
            "Je bezigheden komen nog binnen in de cloudmap. Dat kan een minuutje duren: probeer het zo opnieuw.");
  host->record.reset();
  host->sourceFails = true;
  // Replacing is refused as well when the record cannot be read, because nobody can tell then
  // whether a study is coming. The checks below show that it stops before the first step: no file,
  // no copy set aside, no marker.
  EXPECT_EQ(failureOf(backend->joinCloud("mac", false)), "Je gegevens zijn nu niet te lezen.");
  EXPECT_FALSE(backend->inCloud());
  EXPECT_FALSE(QFile::exists(cloudFile()));
  EXPECT_FALSE(QDir(dir.filePath("support/Reservekopieën")).exists());
  EXPECT_FALSE(QFile::exists(dir.filePath("support/icloud-studie")));
}

TEST_F(CloudMoveTest, JoiningTwiceADayKeepsBothCopiesAndAnEmptyStudyIsWritten) {
  writeText(studyFile(), "{}");
  auto backend = open();
  useCloud(false);
  EXPECT_EQ(failureOf(backend->joinCloud("mac", false)), "");
  EXPECT_EQ(readText(cloudFile()), "{}");  // this device's own (empty) study, as it was

  QFile::remove(cloudFile());
  EXPECT_EQ(failureOf(backend->leaveCloud()), "");
  writeText(cloudFile(), studyWith(1, true, "goals"));
  writeText(studyFile(), studyWith(2));
  ASSERT_EQ(failureOf(backend->reload()), "");
  // The first join left a source record, in the host and in the folder. Both have to go, so that
  // the next joins start from a cloud study without one.
  host->record.reset();
  QFile::remove(cloudFolder() + "/bron.json");
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)), "");
  EXPECT_EQ(failureOf(backend->leaveCloud()), "");
  // The same day and the same base name: the second copy gets `-2` instead of replacing the first.
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)), "");
  EXPECT_TRUE(QFile::exists(kept("tirlu-voor-icloud-2024-06-10")));
  EXPECT_TRUE(QFile::exists(kept("tirlu-voor-icloud-2024-06-10-2")));

  // No study at all on either side: an empty study document goes up.
  QTemporaryDir fresh;
  BackendServices s = services;
  s.dataFolder = fresh.filePath("data");
  s.support = fresh.filePath("support");
  auto freshHost = std::make_shared<FakeCloudHost>();
  freshHost->folder = fresh.filePath("Documents");
  s.host = freshHost;
  QDir().mkpath(fresh.filePath("Documents"));
  auto empty = open(s);
  EXPECT_EQ(failureOf(empty->joinCloud("mac", true)), "");
  // Here there was no file to copy, so a new document is written out with version and tables,
  // while the existing `{}` above went up unchanged.
  EXPECT_EQ(readText(fresh.filePath("Documents/vamsu.json")), "{\n  \"version\": 1,\n  \"tables\": {}\n}");
}

TEST_F(CloudMoveTest, LeavingMergesWhatWasMadeElsewhere) {
  const std::string mine =
      R"({"tables":{"programs":[{"id":"p","created_at":"2024-01-01T00:00:00.000Z"}],"tasks":[{"id":"t1","created_at":"2024-02-01T00:00:00.000Z"}]}})";
  writeText(studyFile(), mine);
  useCloud(true);
  writeText(cloudFile(),
            R"({"tables":{"programs":[{"id":"p","created_at":"2024-01-01T00:00:00.000Z"}],"tasks":[{"id":"t1","created_at":"2024-02-01T00:00:00.000Z"},{"id":"t2","created_at":"2024-03-01T00:00:00.000Z"}]}})");
  auto backend = open();
  ASSERT_TRUE(backend->inCloud());
  // Only t2 is missing from this device's file, and it was made after everything there. Leaving
  // adds it and keeps p and t1 once each.
  EXPECT_EQ(failureOf(backend->leaveCloud()), "");
  EXPECT_FALSE(backend->inCloud());
  EXPECT_EQ(idsIn(readText(studyFile()), "tasks"), (std::set<std::string>{"t1", "t2"}));
  EXPECT_FALSE(QFile::exists(dir.filePath("support/icloud-studie")));
  EXPECT_EQ(backend->sourceAt(), std::nullopt);

  // Nothing new elsewhere: nothing is written, the marker goes all the same.
  writeText(dir.filePath("support/icloud-studie"), "");
  writeText(cloudFile(), readText(studyFile()));
  auto again = open();
  ASSERT_TRUE(again->inCloud());
  int writes = 0;
  files.failWhen = [&](const std::string& op, const QString& path) {
    // Counts writes in this device's own data folder; the cloud folder has another path.
    writes += op == "write" && path.contains("/data/");
    return false;
  };
  EXPECT_EQ(failureOf(again->leaveCloud()), "");
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("support/icloud-studie")));
}

TEST_F(CloudMoveTest, CloudState) {
  writeText(studyFile(), studyWith(1));
  auto backend = open();
  auto none = backend->cloudState();
  ASSERT_TRUE(finish(none));
  // The future succeeds with nothing in it: having no cloud is an answer, not a failure.
  EXPECT_EQ(none.value(), std::nullopt);

  useCloud(false);
  host->record = R"({"toestel":"iphone","op":5})";
  auto state = backend->cloudState();
  ASSERT_TRUE(finish(state) && state.value());
  EXPECT_EQ(state.value()->device, QString("iphone"));
  EXPECT_FALSE(state.value()->exists);
  // A record without a file reads as a study on its way, the same state in which joining is
  // refused.
  EXPECT_TRUE(state.value()->fetching);

  writeText(cloudFile(), studyWith(2));
  state = backend->cloudState();
  ASSERT_TRUE(finish(state) && state.value());
  EXPECT_TRUE(state.value()->exists);
  EXPECT_FALSE(state.value()->fetching);

  host->record.reset();
  writeText(cloudFile(), "{}");
  state = backend->cloudState();
  ASSERT_TRUE(finish(state) && state.value());
  EXPECT_EQ(state.value()->device, std::nullopt);
  // An empty document without a source record counts as no study, although the file is there.
  EXPECT_FALSE(state.value()->exists || state.value()->fetching);
}

TEST_F(BackendTest, ADataFolderOfItsOwnNeverUsesTheCloud) {
  useCloud(true);
  writeText(cloudFile(), studyWith(4));
  // Container, marker and a cloud study of 4 tasks are all present, so this switch alone keeps the
  // backend on its own file with 1 task, and joining is refused too.
  services.cloudAllowed = false;
  writeText(studyFile(), studyWith(1));
  auto backend = open();
  EXPECT_FALSE(backend->inCloud());
  EXPECT_EQ(backend->tables().rows("tasks").size(), 1u);
  EXPECT_EQ(failureOf(backend->joinCloud("mac", true)).left(9), "De cloudm");
}

}  // namespace
}  // namespace vamsu::app
