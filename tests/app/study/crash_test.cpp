#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>
#include <set>

#include <signal.h>

#include "tests/support/FakeTime.h"
#include "tests/support/Waiting.h"
#include "tests/app/study/StudyTestSupport.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

std::set<std::string> sessionIds(const std::string& text) {
  std::set<std::string> ids;
  const Study study = parseStudy(text);
  for (const Row& r : study.rows("study_sessions")) ids.insert(r->json().value("id", std::string()));
  return ids;
}

// A large study, so that every commit takes a while to write and a kill
// is likely to land in the middle of one.
void seed(const QString& folder) {
  Json rows = Json::array();
  for (int i = 0; i < 4000; ++i) {
    rows.push_back(Json{{"id", "oud-" + std::to_string(i)}, {"started_at", "2024-01-01T10:00:00.000Z"}, {"minutes", 25}});
  }
  testing::writeText(folder + "/vamsu.json",
                     encodeStudy(parseStudy(encodeJson(Json{{"tables", Json{{"study_sessions", rows}}}}))));
}

// This device's real files in one folder, without the cloud, on fake time.
BackendServices localServices(const QString& folder, testing::FakeTime& time) {
  BackendServices services;
  services.files = &FileSystem::real();
  services.clock = &time;
  services.timers = &time;
  services.nudge = &DownloadNudge::processWide();
  services.dataFolder = folder;
  services.support = folder;
  services.cloudAllowed = false;
  return services;
}

TEST(StudyCrash, AKilledWriterLeavesEveryConfirmedCommit) {
  for (int stopAfter : {5, 40, 111}) {
    QTemporaryDir dir;
    seed(dir.path());
    QProcess writer;
    writer.start(QStringLiteral(STUDY_WRITER), {dir.path(), "many"});
    ASSERT_TRUE(writer.waitForStarted(-1));
    std::set<std::string> confirmed;
    QByteArray pending;
    const auto take = [&] {
      pending += writer.readAllStandardOutput();
      qsizetype end;
      while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 1);
        ASSERT_TRUE(line.startsWith("ok ")) << line.constData();
        confirmed.insert(line.mid(3).toStdString());
      }
    };
    while (static_cast<int>(confirmed.size()) < stopAfter) {
      ASSERT_TRUE(writer.waitForReadyRead(-1)) << "the writer stopped";
      take();
    }
    writer.kill();  // SIGKILL, whatever it was doing
    writer.waitForFinished();
    take();

    const std::string text = testing::readText(dir.filePath("vamsu.json"));
    std::set<std::string> stored;
    ASSERT_NO_THROW(stored = sessionIds(text)) << stopAfter;
    for (const std::string& id : confirmed) EXPECT_TRUE(stored.count(id)) << id;
    EXPECT_EQ(stored.count("oud-3999"), 1u);
    EXPECT_LE(stored.size(), 4000 + confirmed.size() + 1);

    // A backend opened afterwards takes the study file and nothing else,
    // whatever temporary file the writer left.
    testing::FakeTime time;
    auto opened = LocalBackend::open(localServices(dir.path(), time));
    ASSERT_TRUE(testing::finish(opened) && opened.hasValue());
    EXPECT_EQ(opened.value()->readError(), std::nullopt);
    EXPECT_EQ(encodeStudy(opened.value()->tables()), text);
  }
}

// Each killed writer may leave its temporary file, a whole study; the next
// start takes them away, and never one a live writer is still filling.
TEST(StudyCrash, KilledWritersLeaveAtMostOneTemporaryAfterTheNextStart) {
  QTemporaryDir dir;
  seed(dir.path());
  const auto temporaries = [&] {
    int found = 0;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
      found += FileSystem::isTemporaryOf(name, "vamsu.json");
    }
    return found;
  };
  std::mt19937 random(46);
  for (int kill = 0; kill < 200; ++kill) {
    QProcess writer;
    writer.start(QStringLiteral(STUDY_WRITER), {dir.path(), "many"});
    ASSERT_TRUE(writer.waitForStarted(-1));
    ASSERT_TRUE(writer.waitForReadyRead(-1)) << "the writer made no commit";
    // Somewhere in the next commits: most of a commit's time is its write.
    // Only where the kill lands is left to chance; what must hold holds
    // wherever it lands.
    QThread::usleep(std::uniform_int_distribution<unsigned>(0, 30'000)(random));
    writer.kill();
    writer.waitForFinished();
    // A writer starting up takes away what the one before it left.
    ASSERT_LE(temporaries(), 1) << "after kill " << kill;
  }
  testing::FakeTime time;
  auto opened = LocalBackend::open(localServices(dir.path(), time));
  ASSERT_TRUE(testing::finish(opened) && opened.hasValue());
  EXPECT_EQ(opened.value()->readError(), std::nullopt);
  EXPECT_EQ(temporaries(), 0);
}

// The machine's files, with a count of the times a lock was waited for: a
// wait without a way to give up, and each time a way to give up was asked
// and answered to try again.
class WatchedLocks final : public FileSystem {
 public:
  int waits = 0;

  std::shared_ptr<void> lockExclusive(const QString& path, const std::function<bool()>& giveUp) override {
    if (!giveUp) {
      // It would wait for as long as the other process holds the lock.
      ++waits;
      return real().lockExclusive(path, [] { return true; });
    }
    return real().lockExclusive(path, [this, giveUp] {
      const bool given = giveUp();
      waits += !given;
      return given;
    });
  }
  std::optional<FileStatus> status(const QString& path) override { return real().status(path); }
  std::string read(const QString& path, std::int64_t limit) override { return real().read(path, limit); }
  void readInto(const QString& path, FileBytes& bytes) override { real().readInto(path, bytes); }
  void writeFlushed(const QString& path, std::string_view bytes) override { real().writeFlushed(path, bytes); }
  void rename(const QString& from, const QString& to) override { real().rename(from, to); }
  void remove(const QString& path) override { real().remove(path); }
  void makeFolders(const QString& path) override { real().makeFolders(path); }
  std::vector<FolderEntry> list(const QString& folder) override { return real().list(folder); }
  void syncFolder(const QString& folder) override { real().syncFolder(folder); }
};

// Another process holds the study's lock and is stopped (a writer paused in
// a debugger, or the rest of its session suspended): a temporary beside the
// study may be its write under way. The first read leaves that temporary
// alone and reads the study as it stands, without waiting for the lock: it
// never waits for it even once, however long the read takes.
TEST(StudyCrash, ALockHeldByAStoppedProcessNeverHoldsTheFirstRead) {
  QTemporaryDir dir;
  seed(dir.path());
  const QString temporary = dir.filePath("vamsu.json.4242-1.tmp");
  testing::writeText(temporary, "{\"version\": 1, \"tables\": {");
  QProcess holder;
  holder.start(QStringLiteral(STUDY_WRITER), {dir.path(), "hold"});
  ASSERT_TRUE(holder.waitForStarted(-1));
  ASSERT_TRUE(holder.waitForReadyRead(-1));
  ASSERT_EQ(holder.readLine().trimmed(), "vast");
  ASSERT_EQ(::kill(static_cast<pid_t>(holder.processId()), SIGSTOP), 0);

  testing::FakeTime time;
  BackendServices services = localServices(dir.path(), time);
  WatchedLocks files;
  services.files = &files;
  services.offThread = true;
  auto opened = LocalBackend::open(services);
  // Not `finish`: it waits for the pool, which a read held by the lock
  // would hold too.
  testing::waitUntil([&] { return opened.isDone(); });
  holder.kill();
  holder.waitForFinished(-1);
  EXPECT_EQ(files.waits, 0) << "the first read waited for the lock";
  ASSERT_TRUE(opened.hasValue());
  EXPECT_EQ(opened.value()->readError(), std::nullopt);
  EXPECT_EQ(opened.value()->tables().rows("study_sessions").size(), 4000u);
  EXPECT_TRUE(QFile::exists(temporary)) << "a temporary whose lock is held is left alone";
}

TEST(StudyCrash, AnotherProcessesCommitIsBuiltOnNotOverwritten) {
  QTemporaryDir dir;
  testing::FakeTime time;
  BackendServices services = localServices(dir.path(), time);
  testing::writeText(dir.filePath("vamsu.json"), R"({"tables":{"study_sessions":[{"id":"eerste"}]}})");
  auto opened = LocalBackend::open(services);
  ASSERT_TRUE(testing::finish(opened) && opened.hasValue());
  auto backend = opened.value();

  ASSERT_EQ(QProcess::execute(QStringLiteral(STUDY_WRITER), {dir.path(), "one", "van-elders"}), 0);
  time.advance(2s);
  testing::spin();
  EXPECT_EQ(backend->tables().rows("study_sessions").size(), 2u);
  ASSERT_TRUE(testing::finish(backend->insert("study_sessions", Json{{"id", "van-hier"}})));
  ASSERT_EQ(QProcess::execute(QStringLiteral(STUDY_WRITER), {dir.path(), "one", "weer-elders"}), 0);
  // No watch this time: the commit notices the changed file itself.
  ASSERT_TRUE(testing::finish(backend->insert("study_sessions", Json{{"id", "laatste"}})));
  EXPECT_EQ(sessionIds(testing::readText(dir.filePath("vamsu.json"))),
            (std::set<std::string>{"eerste", "van-elders", "van-hier", "weer-elders", "laatste"}));
}

}  // namespace
}  // namespace vamsu::app
