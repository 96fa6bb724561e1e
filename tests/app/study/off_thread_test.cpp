#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "app/core/AppPool.h"
#include "app/core/PoolTask.h"
#include "app/data/study/CloudStudy.h"

#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "tests/app/study/StudyTestSupport.h"
#include "tests/support/FakeTime.h"
#include "tests/support/Waiting.h"

// The backend with its reads, parses, encodes and writes on the pool
// thread, as the app runs it: the same answers, in the same order, with the
// file durable before a commit says so.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

// Real threads answer in real time: waits until the future settles.
template <typename T>
bool settle(const Future<T>& f) {
  testing::waitUntil([&] { return f.isDone(); });
  return f.isDone();
}

void drain(LocalBackend& backend) {
  QCoreApplication::processEvents();
  testing::waitUntil([&] { return !backend.busy(); });
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

class StudyOffThread : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  testing::FakeTime time{1'718'000'000'000'000};

  BackendServices services() {
    BackendServices s;
    s.files = &FileSystem::real();
    s.clock = &time;
    s.timers = &time;
    s.nudge = &DownloadNudge::processWide();
    s.dataFolder = dir.path();
    s.support = dir.path();
    s.cloudAllowed = false;
    s.offThread = true;
    return s;
  }
  QString file() const { return dir.filePath("vamsu.json"); }
};

TEST_F(StudyOffThread, OpensCommitsInOrderAndTakesOverAnotherWritersFile) {
  testing::writeText(file(), R"({"version":1,"tables":{"tasks":[{"id":"eerste","n":6.0}]}})");
  auto opened = LocalBackend::open(services());
  ASSERT_TRUE(settle(opened) && opened.hasValue());
  auto backend = opened.value();
  EXPECT_EQ(backend->readError(), std::nullopt);
  ASSERT_EQ(backend->tables().rows("tasks").size(), 1u);

  // Queued at once; none starts inside the call, each settles in its turn
  // and only after its bytes are in the file.
  std::vector<int> order;
  std::vector<Future<Done>> commits;
  for (int i = 0; i < 5; ++i) {
    commits.push_back(backend->insert("tasks", Json{{"id", "t" + std::to_string(i)}}));
    commits.back().listen([&order, i, this](const Done*, std::exception_ptr) {
      order.push_back(i);
      EXPECT_NE(testing::readText(file()).find("\"t" + std::to_string(i) + "\""), std::string::npos);
    });
  }
  EXPECT_TRUE(order.empty());
  for (auto& c : commits) ASSERT_TRUE(settle(c) && c.hasValue());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(encodeStudy(backend->tables()), testing::readText(file()));

  // Another writer's file is read by the watch, and the next commit builds
  // on it.
  const Study elsewhere = insertRow(parseStudy(testing::readText(file())), "tasks", Json{{"id", "elders"}});
  FileSystem::real().replace(file(), encodeStudy(elsewhere));
  time.advance(2s);
  drain(*backend);
  EXPECT_EQ(backend->tables().rows("tasks").size(), 7u);
  FileSystem::real().replace(file(), encodeStudy(insertRow(elsewhere, "tasks", Json{{"id", "weer"}})));
  ASSERT_TRUE(settle(backend->insert("tasks", Json{{"id", "laatste"}})));
  EXPECT_EQ(parseStudy(testing::readText(file())).rows("tasks").size(), 9u);
  EXPECT_EQ(encodeStudy(backend->tables()), testing::readText(file()));
}

TEST_F(StudyOffThread, AFileThatIsNoStudyIsTheReadErrorAndIsNotOverwritten) {
  testing::writeText(file(), "{\"tables\": [");
  auto opened = LocalBackend::open(services());
  ASSERT_TRUE(settle(opened) && opened.hasValue());
  EXPECT_EQ(opened.value()->readError(), errors::unreadable());
  const auto refused = opened.value()->insert("tasks", Json{{"id", "x"}});
  ASSERT_TRUE(settle(refused));
  EXPECT_TRUE(refused.error());
  EXPECT_EQ(testing::readText(file()), "{\"tables\": [");
}

TEST_F(StudyOffThread, TheCloudFolderReadsOnThePoolAndAsksForAnArrivalInTheCall) {
  QDir().mkpath(dir.filePath("cloud"));
  int nudges = 0;
  DownloadNudge nudge(time, [&](const QString&) { ++nudges; });
  auto cloud = std::make_shared<CloudStudy>(dir.filePath("cloud"), dir.filePath("support"),
                                            std::make_shared<testing::FakeCloudHost>(), FileSystem::real(), time,
                                            nudge, true);
  auto storage = cloud->storage();
  testing::writeText(dir.filePath("cloud/vamsu.json"), R"({"version":1,"tables":{"tasks":[{"id":"a"}]}})");
  const auto study = storage->readStudy();
  const auto text = storage->read();
  EXPECT_FALSE(study.isDone()) << "the file is read and parsed on the pool, not in the call";
  EXPECT_FALSE(text.isDone());
  ASSERT_TRUE(settle(study) && study.hasValue() && study.value());
  EXPECT_EQ(study.value()->rows("tasks").size(), 1u);
  ASSERT_TRUE(settle(text) && text.hasValue() && text.value());

  // A study still arriving: the nudge runs on this thread, in the call.
  QFile::remove(dir.filePath("cloud/vamsu.json"));
  testing::writeText(dir.filePath("cloud/.vamsu.json.icloud"), "");
  const auto arriving = storage->readStudy();
  ASSERT_TRUE(arriving.isDone() && arriving.error());
  EXPECT_THROW(std::rethrow_exception(arriving.error()), StudyOnItsWay);
  EXPECT_EQ(nudges, 1);
}

TEST(PoolRelease, TheLastOwnerLetGoOnThePoolFreesThere) {
  std::atomic<QThread*> freedOn{nullptr};
  std::shared_ptr<const int> held(new int(5), [&freedOn](const int* p) {
    freedOn = QThread::currentThread();
    delete p;
  });
  releaseInPool(std::move(held));
  app::AppPool::threads().waitForDone();
  ASSERT_NE(freedOn.load(), nullptr);
  EXPECT_NE(freedOn.load(), QThread::currentThread());
}

// What the hand-back holds (an answer may hold a whole study) goes when it
// has run, not with the watcher's deferred deletion in some later pass of
// the event loop.
TEST(PoolRelease, TheHandBackLetsGoOfWhatItHoldsWhenItHasRun) {
  QObject receiver;
  auto held = std::make_shared<int>(5);
  const std::weak_ptr<int> watch = held;
  bool ran = false;
  runInPool(receiver, [] {}, [held = std::move(held), &ran] { ran = *held == 5; });
  // The work ended; then one pass at a time, so that the deletion the
  // hand-back posts has not run yet when `ran` is first seen.
  app::AppPool::threads().waitForDone();
  while (!ran) QCoreApplication::processEvents();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace vamsu::app
