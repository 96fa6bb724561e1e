#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"
#include "tests/support/PoolSteps.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"

// A root torn down (a language change, a retry, quitting) destroys its
// screens and then its store at any moment, while work they started is on
// its way: a large read, a commit of a row, the read again that another
// device's change brings. Whatever was under way is dropped with them:
// nothing runs on a destroyed screen or store (ASan, `--repeat
// until-fail:200`), and the backend, the pool and the event loop go on.
namespace vamsu::app {
namespace {

using testing::finish;
using testing::StudyFolder;

constexpr int kRows = 3'000;

Json sessions(std::int64_t nowMicros, int count, const char* prefix) {
  Json rows = Json::array();
  for (int i = 0; i < count; ++i) {
    rows.push_back(Json{{"id", prefix + std::to_string(i)},
                        {"course_id", "c"},
                        {"started_at", isoMoment(nowMicros - i * 3'600'000'000LL)},
                        {"minutes", 25}});
  }
  return rows;
}

// What a screen keeps while it waits for the store: every step it takes
// when an answer comes touches its own memory.
class Screen : public QObject {
 public:
  void follow(const Future<Done>& step) {
    step.listen(this, [this](const Done*, std::exception_ptr) { ++answers_[0]; });
    step.then(this, [this](const Done&) {
      ++answers_[1];
      return Done{};
    });
  }

 private:
  std::vector<int> answers_ = std::vector<int>(64, 0);
};

class Teardown : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppLocale("nl");
    env.set("VAMSU_TEST", "true");
    folder.services.offThread = true;
    folder.write(Json{{"programs", {Json{{"id", "p"}, {"name", "p"}, {"sort", 1}}}},
                      {"courses", {Json{{"id", "c"}, {"name", "c"}, {"sort", 1}}}},
                      {"study_sessions", sessions(folder.time.nowMicros(), kRows, "s")}});
    backend = folder.openBackend();
  }

  std::unique_ptr<AppStore> loadedStore() {
    auto store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    EXPECT_TRUE(finish(store->loadAll()));
    return store;
  }

  // Runs `begin` on a new store and screen, lets what it set off go on for
  // `moment` steps of a third, then destroys the screen and the store, as
  // the root does. What `begin` hands the pool runs one task at a time
  // (`testing::PoolSteps`); the store goes before a task, while it runs, or
  // once it ended with its hand-back still waiting.
  void tearDownAt(int moment, bool loaded, const std::function<void(AppStore&, Screen&)>& begin) {
    auto store = loaded ? loadedStore() : std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    auto screen = std::make_unique<Screen>();
    {
      testing::PoolSteps pool;
      begin(*store, *screen);
      for (int step = 0; step < moment / 3; ++step) pool.stepAndHandBack();
      if (moment % 3 == 1) pool.letIn();
      if (moment % 3 == 2) pool.step();
      screen.reset();
      store.reset();
    }
    // What the pool still hands back finds nobody.
    testing::turn();
    testing::turn();
  }

  // How many steps `begin` and what it sets off take, start to end.
  int stepsOf(bool loaded, const std::function<Future<Done>(AppStore&)>& begin) {
    auto store = loaded ? loadedStore() : std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    testing::PoolSteps pool;
    const Future<Done> done = begin(*store);
    int steps = 0;
    for (; !done.isDone() && steps < 4'000; ++steps) pool.stepAndHandBack();
    EXPECT_TRUE(done.isDone());
    return steps;
  }

  void everyMoment(bool loaded, const std::function<Future<Done>(AppStore&)>& begin) {
    const int whole = stepsOf(loaded, begin);
    // Up to a step past the end: what follows the answer goes too.
    for (int moment = 0; moment < 3 * (whole + 2); ++moment) {
      tearDownAt(moment, loaded, [&](AppStore& store, Screen& screen) { screen.follow(begin(store)); });
    }
  }

  testing::ScopedEnv env;
  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
};

TEST_F(Teardown, AScreenAndItsStoreGoneAtAnyMomentOfAReadACommitOrAReloadAreHandedNothing) {
  // A large read.
  everyMoment(false, [](AppStore& store) { return store.loadAll(); });

  // Another device changed the study: the backend takes it over and
  // announces the tables, which the store reads again after its delay.
  int changes = 0;
  everyMoment(true, [this, &changes](AppStore& store) {
    folder.write(Json{{"programs", {Json{{"id", "p"}, {"name", "p"}, {"sort", 1}}}},
                      {"courses", {Json{{"id", "c"}, {"name", "c"}, {"sort", 1}}}},
                      {"study_sessions", sessions(folder.time.nowMicros(), kRows, ++changes % 2 ? "t" : "u")}});
    return backend->refresh().then(&store, [this, &store](const Done&) {
      folder.time.advance(AppStore::kReloadDelay);
      return store.load("study_sessions");
    });
  });

  // The user's retry: the study read from storage again, then every table.
  everyMoment(true, [](AppStore& store) { return store.retry(); });

  // A commit, then the read of its table.
  int added = 0;
  everyMoment(true, [&added](AppStore& store) {
    const Json row{{"course_id", "c"}, {"started_at", isoMoment(1'700'000'000'000'000 + ++added)}, {"minutes", 5}};
    return store.add("study_sessions", row).then([](const bool&) { return Done{}; });
  });

  // The backend, the pool and the event loop go on as before: every commit
  // was made.
  ASSERT_TRUE(finish(backend->refresh()));
  auto after = loadedStore();
  EXPECT_EQ(after->studySessions()->size(), std::size_t{kRows} + added);
}

}  // namespace
}  // namespace vamsu::app
