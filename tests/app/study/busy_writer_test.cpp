#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/data/AppError.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "tests/app/study/StudyTestSupport.h"
#include "tests/support/FakeTime.h"
#include "tests/support/ForwardingFiles.h"
#include "tests/support/Waiting.h"

// A commit beside another writer that keeps committing: the first try that
// finds it came first is the last one that can be overtaken.
namespace vamsu::app {
namespace {

std::set<std::string> sessionIds(const std::string& text) {
  std::set<std::string> ids;
  const Study study = parseStudy(text);
  for (const Row& r : study.rows("study_sessions")) ids.insert(r->json().value("id", std::string()));
  return ids;
}

std::vector<std::string> acknowledged(const QString& output) {
  std::vector<std::string> ids;
  QFile file(output);
  if (!file.open(QIODevice::ReadOnly)) return ids;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith("ok ")) ids.push_back(line.mid(3).toStdString());
  }
  return ids;
}

// Whether any holder but the one asking holds the study's lock: a lock of
// its own, taken without waiting, is refused while a commit holds it, in
// this process as in another.
bool lockHeld(const QString& lock) {
  try {
    FileSystem::real().tryLockExclusive(lock);
    return false;
  } catch (const FileError& e) {
    if (e.code() == EWOULDBLOCK) return true;
    throw;
  }
}

// `study_writer many` commits for ever; single commits in other processes,
// a few at a time, each finish after at most one more try, and write one
// whole study each: the first try writes nothing when the file changed
// under it, and the second cannot be overtaken. Nothing anyone was told
// is written is lost.
TEST(StudyBusyWriter, EverySingleCommitGetsThroughBesideAWriterThatNeverStops) {
  QTemporaryDir dir;
  testing::writeText(dir.filePath("vamsu.json"), R"({"tables":{"study_sessions":[{"id":"eerste"}]}})");
  QProcess many;
  many.setStandardOutputFile(dir.filePath("many.out"));
  many.start(QStringLiteral(STUDY_WRITER), {dir.path(), "many"});
  ASSERT_TRUE(many.waitForStarted(-1));
  testing::waitUntil([&] { return !acknowledged(dir.filePath("many.out")).empty(); });
  const std::size_t before = acknowledged(dir.filePath("many.out")).size();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("STUDY_WRITER_COUNTS", "1");
  constexpr int kCommits = 30;
  constexpr int kAtOnce = 3;
  for (int first = 0; first < kCommits; first += kAtOnce) {
    std::vector<std::unique_ptr<QProcess>> ones;
    for (int i = first; i < first + kAtOnce; ++i) {
      ones.push_back(std::make_unique<QProcess>());
      ones.back()->setProcessEnvironment(environment);
      ones.back()->start(QStringLiteral(STUDY_WRITER), {dir.path(), "one", "enkel-" + QString::number(i)});
    }
    for (std::size_t i = 0; i < ones.size(); ++i) {
      QProcess& one = *ones[i];
      ASSERT_TRUE(one.waitForFinished(-1));
      ASSERT_EQ(one.exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(one.exitCode(), 0) << first + i;
      int reads = -1;
      int temporaries = -1;
      const QByteArray counts = one.readAllStandardOutput().trimmed();
      ASSERT_EQ(std::sscanf(counts.constData(), "gelezen %d tijdelijk %d", &reads, &temporaries), 2) << counts.constData();
      // A try on a changed file reads it; a commit that read more than
      // twice was overtaken after its retry.
      EXPECT_LE(reads, 2) << first + i;
      EXPECT_EQ(temporaries, 1) << first + i;
    }
  }
  // It was committing the whole time, not held off by the single commits.
  EXPECT_GT(acknowledged(dir.filePath("many.out")).size(), before);
  many.kill();
  many.waitForFinished(-1);

  const std::set<std::string> stored = sessionIds(testing::readText(dir.filePath("vamsu.json")));
  for (int i = 0; i < kCommits; ++i) EXPECT_TRUE(stored.count("enkel-" + std::to_string(i))) << i;
  for (const std::string& id : acknowledged(dir.filePath("many.out"))) EXPECT_TRUE(stored.count(id)) << id;
  EXPECT_TRUE(stored.count("eerste"));
}

// The machine's files with a gate at the study's lock: `gate` runs before
// each time a commit takes it (counted from 1), and may write as another
// writer would or stand for a lock that is given up on. What a commit
// reads and renames is noted with whether the lock was held meanwhile.
class GatedFiles final : public testing::ForwardingFiles {
 public:
  std::function<void(int taking)> gate;
  std::atomic<int> takings{0};
  std::atomic<int> reads{0};
  std::atomic<int> readsUnlocked{0};
  std::atomic<int> temporaries{0};
  std::atomic<int> renamesUnlocked{0};

  std::shared_ptr<void> lockExclusive(const QString& path, const std::function<bool()>& giveUp) override {
    const int taking = ++takings;
    if (gate) gate(taking);
    return ForwardingFiles::lockExclusive(path, giveUp);
  }
  void readInto(const QString& path, FileBytes& bytes) override {
    ++reads;
    readsUnlocked += !lockHeld(lockOf(path));
    ForwardingFiles::readInto(path, bytes);
  }
  void writeFlushed(const QString& path, std::string_view bytes) override {
    temporaries += FileSystem::isTemporaryOf(QFileInfo(path).fileName(), "vamsu.json");
    ForwardingFiles::writeFlushed(path, bytes);
  }
  void rename(const QString& from, const QString& to) override {
    renamesUnlocked += !lockHeld(lockOf(to));
    ForwardingFiles::rename(from, to);
  }

  void reset() {
    takings = reads = readsUnlocked = temporaries = renamesUnlocked = 0;
  }

 private:
  static QString lockOf(const QString& file) { return QFileInfo(file).path() + "/.vamsu.json.lock"; }
};

std::string studyOf(const std::vector<std::string>& ids) {
  Json rows = Json::array();
  for (const std::string& id : ids) rows.push_back(Json{{"id", id}});
  return encodeStudy(parseStudy(encodeJson(
      Json{{"tables", Json{{"programs", Json::array({Json{{"id", "p"}}})}, {"study_sessions", rows}}}})));
}

// The other writer comes first at the gate, deterministically: between
// this commit's start (from its memory copy, the file unchanged) and its
// taking the lock. The first try finds the file changed under the lock
// and writes nothing; the second takes the lock before it reads and
// keeps it until its rename, so a third is never needed; every way out of
// it lets go of the lock. On this device's storage in the call, and on
// the cloud folder's on the pool, as the app runs it.
TEST(StudyBusyWriter, AnOvertakenCommitIsMadeAgainOnceUnderTheLock) {
  const std::vector<std::string> start = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"};
  std::vector<std::string> withElders = start;
  withElders.push_back("elders");
  std::vector<std::string> withoutS1 = start;
  withoutS1.erase(withoutS1.begin() + 1);
  struct Case {
    const char* name;
    std::vector<std::string> other;  // what the other writer leaves
    bool update;                     // of s1, else an insert
    bool givesUp;                    // the second taking of the lock is given up (the app quits)
    QString failure;  // none: written, else the other writer's file stays as it is
  } cases[] = {
      {"another row came first", withElders, false, false, ""},
      {"the row was removed first", withoutS1, true, false, errors::noLongerExists()},
      {"the file lost too much", {"s0"}, false, false, errors::unreadable()},
      {"the lock is given up on", withElders, false, true, errors::couldNotSave()},
  };
  for (const Case& c : cases) {
    for (const bool cloud : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (cloud ? ", cloud folder on the pool" : ", this device in the call"));
      QTemporaryDir dir;
      testing::FakeTime time{1'718'000'000'000'000};
      GatedFiles files;
      const QString folder = cloud ? dir.filePath("cloud/Documents") : dir.filePath("data");
      const QString file = folder + "/vamsu.json";
      const QString lock = folder + "/.vamsu.json.lock";
      testing::writeText(file, studyOf(start));
      BackendServices services;
      services.files = &files;
      services.clock = &time;
      services.timers = &time;
      services.nudge = &DownloadNudge::processWide();
      services.dataFolder = dir.filePath("data");
      services.support = dir.filePath("support");
      services.cloudAllowed = false;
      services.offThread = cloud;
      std::shared_ptr<CloudStudy> cloudStudy;
      std::shared_ptr<VamsuStorage> storage;
      if (cloud) {
        cloudStudy = std::make_shared<CloudStudy>(folder, services.support, std::make_shared<testing::FakeCloudHost>(),
                                                  files, time, DownloadNudge::processWide(), true);
        storage = cloudStudy->storage();
      } else {
        storage = FileStorage::own(folder, files, time);
      }
      LocalBackend backend(services, storage);
      const auto loaded = backend.load();
      testing::waitUntil([&] { return loaded.isDone(); });
      ASSERT_TRUE(loaded.hasValue());

      const std::string others = studyOf(c.other);
      files.reset();
      files.gate = [&](int taking) {
        if (taking == 1) {
          const std::shared_ptr<void> theirs = FileSystem::real().lockExclusive(lock);
          FileSystem::real().replace(file, others);
        } else if (c.givesUp) {
          // As `lockExclusive` fails once the app quits while another
          // process holds the lock.
          throw FileError("Another process holds the lock", lock, EWOULDBLOCK);
        }
      };
      const Future<Done> committed = c.update ? backend.update("study_sessions", "s1", Json{{"minutes", 5}})
                                              : backend.insert("study_sessions", Json{{"id", "hier"}});
      testing::waitUntil([&] { return committed.isDone(); });

      EXPECT_EQ(testing::failureOf(committed), c.failure);
      EXPECT_FALSE(lockHeld(lock)) << "the commit let go of its lock";
      EXPECT_EQ(files.takings.load(), 2) << "one try, then one more under the lock";
      EXPECT_EQ(files.readsUnlocked.load(), c.givesUp ? 1 : 0) << "only the read after a failed write is unlocked";
      EXPECT_EQ(files.renamesUnlocked.load(), 0);
      if (c.failure.isEmpty()) {
        EXPECT_EQ(files.reads.load(), 1);
        EXPECT_EQ(files.temporaries.load(), 1) << "only the try under the lock wrote one";
        std::vector<std::string> expected = c.other;
        expected.push_back("hier");
        EXPECT_EQ(sessionIds(testing::readText(file)), std::set<std::string>(expected.begin(), expected.end()));
        EXPECT_EQ(encodeStudy(backend.tables()), testing::readText(file));
      } else {
        EXPECT_EQ(files.temporaries.load(), 0);
        EXPECT_EQ(testing::readText(file), others);
      }
    }
  }
}

}  // namespace
}  // namespace vamsu::app
