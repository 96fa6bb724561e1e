// Runs under ThreadSanitizer as well (make test): the engine is made once
// whoever asks first, and the lock preferences are read off the UI thread by
// the notification planning while the UI thread writes them.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "tests/lock/core/CoreFixture.h"
#include "tests/support/ScopedEnv.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/LockStart.h"

namespace vamsu::lock {
namespace {

TEST(ZuveziCoreThreadsTest, ThreadsAskingAtOnceGetTheSameEngine) {
  QTemporaryDir config;
  vamsu::testing::ScopedEnv env;
  env.set("XDG_CONFIG_HOME", config.path().toLocal8Bit());

  constexpr int kThreads = 8;
  std::latch go(kThreads);
  std::vector<ZuveziCore*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      go.arrive_and_wait();
      seen[i] = &sharedCore();
    });
  }
  for (auto& t : threads) t.join();
  for (ZuveziCore* core : seen) EXPECT_EQ(core, seen.front());
  EXPECT_EQ(seen.front()->defaults.file(), config.filePath("TIRLU/groep.json"));
}

using ZuveziCoreConcurrencyTest = testing::CoreFixture;

// The planning reads the plan, the session keys and the trusted time on a
// worker thread while the UI thread keeps changing them. Every value read
// must be one that was written, whole.
TEST_F(ZuveziCoreConcurrencyTest, WorkerReadsWhileTheUiThreadWrites) {
  const std::string longA(300, 'a');
  const std::string longB(300, 'b');
  const Date now = dateFromSeconds(1'700'000'000);
  const Date until = now + Seconds(3600);
  const PrefList breaksA{PrefValue(PrefList{PrefValue(1.0), PrefValue(2.0)})};
  const PrefList breaksB{PrefValue(PrefList{PrefValue(3.0), PrefValue(4.0)}),
                         PrefValue(PrefList{PrefValue(5.0), PrefValue(6.0)})};
  core.defaults.set(keys::active, true);

  std::atomic<bool> writing{true};
  std::atomic<int> reads{0};
  std::vector<std::string> faults;
  std::thread worker([&] {
    while (writing.load() || reads.load() < 50) {
      const IdAndName course = core.next.planCourse(now);
      if (course.id && *course.id != longA && *course.id != longB) faults.push_back("course id");
      if (course.name && *course.name != "A" && *course.name != "B") faults.push_back("course name");
      const IdAndName task = core.next.planTask(now);
      if (task.id && *task.id != longA && *task.id != longB) faults.push_back("task id");
      const PrefList breaks = core.defaults.list(keys::sessionBreaks);
      if (!breaks.empty() && breaks != breaksA && breaks != breaksB) faults.push_back("breaks");
      if (core.trustedNow() != dateFromMicros(wall.nowMicros())) faults.push_back("trusted now");
      core.trusted.clockMoved();
      ZuveziCore::cameraPaired();
      {
        std::lock_guard guard(core.touchpoints.pairedLock);
        if (core.touchpoints.pairedCache && core.touchpoints.pairedCache->second.size() != 1) faults.push_back("cache");
      }
      reads.fetch_add(1);
    }
  });

  for (int i = 0; i < 20; ++i) {
    const bool even = i % 2 == 0;
    core.suggest(even ? longA : longB, even ? "A" : "B", until, std::nullopt, std::nullopt);
    core.setPlanTask(even ? longA : longB, "taak", until, now);
    core.defaults.set(keys::sessionBreaks, even ? breaksA : breaksB);
    ZuveziCore::setCameraPaired(even ? +[] { return true; } : +[] { return false; });
    std::lock_guard guard(core.touchpoints.pairedLock);
    core.touchpoints.pairedCache = std::pair{PrefList{PrefValue(i)}, std::vector<PrefMap>{PrefMap{}}};
  }
  writing.store(false);
  worker.join();

  EXPECT_TRUE(faults.empty()) << faults.front();
}

// Writers that share nothing but the file, as two processes do, take turns:
// each group of changes is made on the file as the last writer left it, so
// no writer's keys are lost.
TEST(ZuveziDefaultsWritersTest, SeparateWritersLoseNoChanges) {
  QTemporaryDir dir;
  const QString file = dir.filePath("groep.json");
  constexpr int kWriters = 4;
  constexpr int kGroups = 15;
  std::vector<std::string> names;
  for (int w = 0; w < kWriters; ++w) {
    for (int g = 0; g < kGroups; ++g) names.push_back("zuvezi.test." + std::to_string(w) + "." + std::to_string(g));
  }
  std::latch go(kWriters);
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      ZuveziDefaults own(file);  // a store of its own: only the file is shared
      go.arrive_and_wait();
      for (int g = 0; g < kGroups; ++g) {
        ZuveziDefaults::Changes changes;
        changes.set(Key<std::int64_t>{names[w * kGroups + g]}, g).set(keys::sessionBlock, w);
        if (!own.commit(std::move(changes))) failed.fetch_add(1);
      }
    });
  }
  for (auto& t : writers) t.join();

  EXPECT_EQ(failed.load(), 0);
  ZuveziDefaults reader(file);
  int missing = 0;
  for (const std::string& name : names) missing += reader.exists(name) ? 0 : 1;
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace vamsu::lock
