#include <QSignalSpy>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/support/PoolSteps.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"
#include "tests/support/Waiting.h"
#include "app/core/PoolTask.h"
#include "app/data/AppError.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/StoreTables.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/StudyTime.h"
#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::finish;
using testing::spin;
using testing::StudyFolder;
using testing::writeBytes;

template <typename T, typename F>
QStringList texts(const StoreList<T>& list, F field) {
  QStringList out;
  for (const T& item : *list) out << field(item);
  return out;
}

Json program(const char* id, int sort) { return Json{{"id", id}, {"name", id}, {"sort", sort}}; }
Json task(const char* id, std::optional<const char*> due) {
  Json row{{"id", id}, {"title", id}};
  if (due) row["due_date"] = *due;
  return row;
}

// Every signal of the store, by name, as it is told.
class Told {
 public:
  explicit Told(AppStore& store) {
    using S = void (AppStore::*)();
    const std::pair<const char*, S> all[] = {
        {"programs", &AppStore::programsChanged},   {"periods", &AppStore::periodsChanged},
        {"courses", &AppStore::coursesChanged},     {"grade_items", &AppStore::gradeItemsChanged},
        {"tasks", &AppStore::tasksChanged},         {"events", &AppStore::eventsChanged},
        {"documents", &AppStore::documentsChanged}, {"study_sessions", &AppStore::studySessionsChanged},
        {"week_logs", &AppStore::weekLogsChanged},  {"activity", &AppStore::activityChanged},
        {"exam_practice", &AppStore::examPracticeChanged},
        {"loaded", &AppStore::loadedChanged},       {"loadError", &AppStore::loadErrorChanged},
        {"day", &AppStore::dayChanged},             {"error", &AppStore::errorChanged},
        {"removed", &AppStore::removedChanged},
    };
    for (const auto& [name, signal] : all) {
      QObject::connect(&store, signal, &context_, [this, name = QString::fromLatin1(name)] { told_ << name; });
    }
  }

  // What was told since the last take, sorted: reads of several tables end
  // in any order.
  QStringList take() {
    QStringList out = std::exchange(told_, {});
    out.sort();
    return out;
  }

 private:
  QObject context_;
  QStringList told_;
};

class AppStoreTest : public ::testing::Test {
 protected:
  // Under the test marker: the lock-state poll would be one more timer in
  // the counts below.
  void SetUp() override {
    useAppLocale("nl");
    env.set("VAMSU_TEST", "true");
  }

  // Sessions of course "c", one an hour back from now.
  Json hourlySessions(int rows) {
    Json sessions = Json::array();
    for (int i = 0; i < rows; ++i) {
      sessions.push_back(Json{{"id", "s" + std::to_string(i)},
                              {"course_id", "c"},
                              {"started_at", isoMoment(folder.time.nowMicros() - i * 3'600'000'000LL)},
                              {"minutes", 25}});
    }
    return sessions;
  }

  std::unique_ptr<AppStore> makeStore() {
    backend = folder.openBackend();
    return std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
  }

  testing::ScopedEnv env;
  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
};

TEST_F(AppStoreTest, LoadsEveryTableInItsOrderAndWithinItsLimit) {
  Json activity = Json::array();
  for (int i = 0; i < 70; ++i) {
    // One a minute, stored oldest first.
    activity.push_back(Json{{"at", isoMoment(folder.time.nowMicros() + i * 60'000'000LL)},
                            {"actor", "app"},
                            {"summary", std::to_string(i)}});
  }
  folder.write(Json{
      {"programs", {program("b", 2), program("a", 1)}},
      {"courses", {Json{{"id", "c"}, {"name", "c"}}}},
      {"tasks", {task("later", "2024-07-01"), task("none", std::nullopt), task("soon", "2024-06-11")}},
      {"documents",
       {Json{{"id", "old"}, {"title", "old"}, {"created_at", "2024-01-01T00:00:00Z"}},
        Json{{"id", "new"}, {"title", "new"}, {"created_at", "2024-05-01T00:00:00Z"}}}},
      {"study_sessions",
       {Json{{"id", "s1"}, {"started_at", "2024-06-01T08:00:00Z"}, {"minutes", 30}},
        Json{{"id", 7}, {"started_at", "2024-06-03T08:00:00Z"}, {"minutes", 45}}}},
      {"exam_practice",
       {Json{{"id", "z"}, {"course_id", "c"}, {"exam_key", "k1"}},
        Json{{"id", "a"}, {"course_id", "c"}, {"exam_key", "k2"}}}},
      {"activity", activity},
      {"goals", {Json{{"id", "g"}, {"date", "2024-06-10"}, {"title", "doel"}}}},
      {"postbus", {Json{{"id", "postbus"}, {"secret", "geheim"}}}},
  });
  auto store = makeStore();
  Told told(*store);
  ASSERT_TRUE(finish(store->loadAll()));

  EXPECT_TRUE(store->loaded());
  EXPECT_FALSE(store->loadError());
  EXPECT_FALSE(store->needsSetup());
  EXPECT_EQ(told.take(), QStringList({"activity", "courses", "documents", "exam_practice", "loaded", "programs",
                                      "study_sessions", "tasks"}))
      << "each table with rows once; the empty ones had nothing to tell";
  const auto id = [](const auto& row) { return row.id; };
  EXPECT_EQ(texts(store->programs(), id), QStringList({"a", "b"}));
  EXPECT_EQ(texts(store->tasks(), id), QStringList({"soon", "later", "none"})) << "no date comes last";
  EXPECT_EQ(texts(store->documents(), id), QStringList({"new", "old"}));
  EXPECT_EQ(texts(store->studySessions(), [](const StudySession& s) { return *s.id; }),
            QStringList({"7", "s1"}));
  EXPECT_EQ(texts(store->examPractice(), id), QStringList({"z", "a"})) << "stored order";
  ASSERT_EQ(store->activity()->size(), 60u);
  EXPECT_EQ(store->activity()->front().summary, "69");
  EXPECT_EQ(store->activity()->back().summary, "10");
}

TEST_F(AppStoreTest, AnUnreadableStudyIsTheLoadErrorUntilTheBackendReadsItAgain) {
  writeBytes(folder.studyFile(), "[]");
  auto store = makeStore();
  ASSERT_TRUE(backend->readError());
  ASSERT_TRUE(finish(store->loadAll()));
  EXPECT_EQ(store->loadError(), errors::unreadable());
  EXPECT_FALSE(store->loaded());

  // Repaired: the backend's next read clears its error and the store
  // loads by itself.
  folder.write(Json{{"programs", {program("p", 1)}}, {"courses", {Json{{"id", "c"}, {"name", "c"}}}}});
  Told told(*store);
  ASSERT_TRUE(finish(backend->load()));
  spin();
  EXPECT_TRUE(store->loaded());
  EXPECT_FALSE(store->loadError());
  ASSERT_EQ(store->programs()->size(), 1u);
  EXPECT_EQ(told.take(), QStringList({"courses", "loadError", "loaded", "programs"}));
}

TEST_F(AppStoreTest, ARowThatCannotBeReadIsLeftOutOfTheViewAndKeptInTheFile) {
  // One row another device or version wrote blanked the whole app.
  const Json badTask{{"id", "x"}, {"tekst", "zonder titel"}};
  const Json badGoal{{"id", "g"}};
  folder.write(Json{{"programs", {program("p", 1)}},
                    {"tasks", {task("t", "2024-06-12"), badTask, task("u", std::nullopt)}},
                    {"goals", {badGoal}}});
  auto store = makeStore();
  ASSERT_TRUE(finish(store->loadAll()));
  EXPECT_EQ(store->loadError(), std::nullopt);
  EXPECT_TRUE(store->loaded());
  ASSERT_EQ(store->tasks()->size(), 2u);
  EXPECT_EQ(store->tasks()->at(0).id, "t");
  EXPECT_EQ(store->tasks()->at(1).id, "u");

  // A commit writes the rows it could not read back as they were.
  ASSERT_TRUE(finish(store->edit("tasks", "t", Json{{"title", "nieuw"}})));
  const Json stored = folder.stored();
  EXPECT_EQ(stored["tasks"][1], badTask);
  EXPECT_EQ(stored["goals"][0], badGoal);
  EXPECT_EQ(stored["tasks"][0]["title"], "nieuw");
}

TEST_F(AppStoreTest, AnnouncementsBecomeOneReloadAQuarterSecondAfterTheLast) {
  folder.write(Json{{"programs", {program("p", 1)}}, {"courses", {Json{{"id", "c"}, {"name", "c"}}}}});
  auto store = makeStore();

  // Ignored before the first load.
  emit backend->changes("tasks");
  EXPECT_EQ(folder.time.pendingTimers(), 0u);

  ASSERT_TRUE(finish(store->loadAll()));
  // Rows the store has not read: the backend's own writes are not
  // announced.
  ASSERT_TRUE(finish(backend->insert("tasks", Json{{"title", "nieuw"}})));
  ASSERT_TRUE(finish(backend->insert("courses", Json{{"name", "Wiskunde"}})));
  spin();
  const StoreList<Program> programs = store->programs();
  Told told(*store);

  emit backend->changes("postbus");
  emit backend->changes("chat_messages");
  EXPECT_EQ(folder.time.pendingTimers(), 0u) << "names outside the tables cause nothing";

  emit backend->changes("tasks");
  folder.time.advance(100ms);
  emit backend->changes("courses");
  folder.time.advance(249ms);
  spin();
  EXPECT_TRUE(told.take().isEmpty());
  EXPECT_TRUE(store->tasks()->empty());

  folder.time.advance(1ms);
  spin();
  EXPECT_EQ(told.take(), QStringList({"courses", "tasks"})) << "each once";
  ASSERT_EQ(store->tasks()->size(), 1u);
  EXPECT_EQ(store->courses()->size(), 2u);
  EXPECT_EQ(store->programs(), programs) << "tables not announced are not read";
  folder.time.advance(1s);
  spin();
  EXPECT_TRUE(told.take().isEmpty());
}

// The backend announces every table when it takes over a study read from
// storage: only the lists whose rows changed are replaced and told, so the
// screens of the others do not stir.
TEST_F(AppStoreTest, AStudyReadAgainTellsOnlyTheTablesWhoseRowsChanged) {
  const Json before{{"programs", {program("p", 1)}},
                    {"courses", {Json{{"id", "c"}, {"name", "Wiskunde"}, {"sort", 1}}}},
                    {"tasks", {task("t1", "2024-06-11"), task("t2", "2024-06-12")}}};
  folder.write(before);
  auto store = makeStore();
  ASSERT_TRUE(finish(store->loadAll()));
  const StoreList<Program> programs = store->programs();
  const StoreList<Course> courses = store->courses();
  const StoreList<Task> tasks = store->tasks();
  Told told(*store);

  struct Case {
    const char* what;
    Json tables;
    QStringList expected;
  } cases[] = {
      {"the same study", before, {}},
      {"one task's title", [&] {
         Json t = before;
         t["tasks"][1]["title"] = "Hoofdstuk 3";
         return t;
       }(), {"tasks"}},
      {"a course added", [&] {
         Json t = before;
         t["tasks"][1]["title"] = "Hoofdstuk 3";
         t["courses"].push_back(Json{{"id", "d"}, {"name", "Frans"}, {"sort", 2}});
         return t;
       }(), {"courses"}},
  };
  for (const Case& c : cases) {
    folder.write(c.tables);
    ASSERT_TRUE(finish(backend->reload()));
    folder.time.advance(AppStore::kReloadDelay);
    spin();
    EXPECT_EQ(told.take(), c.expected) << c.what;
  }
  EXPECT_EQ(store->programs(), programs) << "a list whose rows stayed is the same list";
  EXPECT_NE(store->tasks(), tasks);
  EXPECT_EQ(store->tasks()->back().title, "Hoofdstuk 3");
  EXPECT_EQ(tasks->back().title, "t2") << "a list a screen keeps never changes";
  EXPECT_EQ(store->courses()->size(), 2u);
  EXPECT_EQ(courses->size(), 1u);
}

// Another device changed the study: the watch sees it on the clock's next
// even second, and the read, its parse and the store's typed lists are the
// pool's work, each let in through the pool's door (`PoolSteps`) only when
// the test says. While any of it waits there the UI thread turns freely and
// shows the study as it was; its own part is only to take over what a
// finished task hands back. However slow the machine, the steps are these.
TEST_F(AppStoreTest, AnotherDevicesChangeIsReadOnThePoolAndTheUIThreadOnlyTakesItOver) {
  constexpr int kRows = 3'000;
  const Json sessions = hourlySessions(kRows);
  const Json tables{{"programs", {program("p", 1)}}, {"courses", {Json{{"id", "c"}, {"name", "c"}, {"sort", 1}}}},
                    {"study_sessions", sessions}};
  folder.write(tables);
  folder.services.offThread = true;
  auto opened = LocalBackend::open(folder.services);
  testing::waitUntil([&] { return opened.isDone(); });
  ASSERT_TRUE(opened.hasValue());
  backend = opened.value();
  auto store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
  ASSERT_TRUE(finish(store->loadAll()));
  const StoreList<StudySession> shown = store->studySessions();
  ASSERT_EQ(shown->size(), std::size_t{kRows});
  Told told(*store);

  Json changed = tables;
  changed["study_sessions"].push_back(
      Json{{"id", "elders"}, {"course_id", "c"}, {"started_at", isoMoment(folder.time.nowMicros() + 60'000'000)}, {"minutes", 5}});
  folder.write(changed);
  const auto turns = [] {
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  };
  testing::PoolSteps pool;
  folder.time.advance(2s);
  turns();
  EXPECT_EQ(backend->tables().rows("study_sessions").size(), std::size_t{kRows})
      << "the study was read while its read waited for the pool";

  // The read runs on the pool; its answer is taken over in one turn.
  ASSERT_TRUE(pool.step());
  QCoreApplication::processEvents();
  EXPECT_EQ(backend->tables().rows("study_sessions").size(), std::size_t{kRows} + 1);
  turns();
  EXPECT_EQ(store->studySessions(), shown);

  // The store gathers the announced tables for a quarter second, then reads
  // them again on the pool: the UI thread still shows the old list.
  folder.time.advance(AppStore::kReloadDelay);
  turns();
  EXPECT_EQ(store->studySessions(), shown) << "a typed list was read on the UI thread";
  while (store->studySessions()->size() == std::size_t{kRows}) {
    ASSERT_TRUE(pool.step()) << "the pool ran dry before the list changed";
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(store->studySessions()->front().id, "elders");
  while (pool.step()) QCoreApplication::processEvents();
  turns();
  EXPECT_EQ(told.take(), QStringList{"study_sessions"});
}

TEST_F(AppStoreTest, OfTwoReadsOfATableTheLaterOneSetsTheList) {
  folder.write(Json{{"programs", {program("p", 1)}}, {"tasks", {task("old", std::nullopt)}}});
  auto store = makeStore();
  struct Job {
    std::function<void()> work, then;
  };
  std::vector<Job> jobs;
  store->setWorker([&](std::function<void()> work, std::function<void()> then) {
    jobs.push_back({std::move(work), std::move(then)});
  });

  for (const bool laterEndsFirst : {true, false}) {
    jobs.clear();
    auto older = store->load("tasks");
    ASSERT_TRUE(finish(backend->insert("tasks", task("new", "2024-01-01"))));
    auto newer = store->load("tasks");
    ASSERT_EQ(jobs.size(), 2u);
    for (const std::size_t i : laterEndsFirst ? std::vector<std::size_t>{1, 0} : std::vector<std::size_t>{0, 1}) {
      jobs[i].work();
      jobs[i].then();
    }
    EXPECT_TRUE(older.isDone() && newer.isDone());
    EXPECT_EQ(store->tasks()->front().id, "new") << laterEndsFirst;
    ASSERT_TRUE(finish(backend->remove("tasks", store->tasks()->front().id.toStdString())));
  }
}

TEST_F(AppStoreTest, WritesReReadTheirTableAndFailuresReachTheErrorNotifier) {
  folder.write(Json{{"programs", {program("p", 1)}}, {"tasks", {task("t", "2024-06-12")}}});
  auto store = makeStore();
  ASSERT_TRUE(finish(store->loadAll()));
  QSignalSpy changed(store.get(), &AppStore::tasksChanged);

  auto added = store->write("tasks", [&] { return backend->insert("tasks", task("u", "2024-06-11")); });
  ASSERT_TRUE(finish(added));
  EXPECT_TRUE(added.value());
  EXPECT_EQ(store->tasks()->front().id, "u");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_FALSE(store->error());

  // Another process removes a task; the store still shows it until the
  // failing edit re-reads the table from what the backend now holds.
  folder.write(Json{{"programs", {program("p", 1)}}, {"tasks", {task("u", "2024-06-11")}}});
  auto edited = store->write("tasks", [&] { return backend->update("tasks", "t", Json{{"title", "x"}}); });
  ASSERT_TRUE(finish(edited));
  EXPECT_FALSE(edited.value());
  EXPECT_EQ(store->error(), errors::noLongerExists());
  EXPECT_EQ(store->tasks()->size(), 1u);
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(AppStoreTest, RestoreBringsTheRowBackWithItsOwnIdAndStamp) {
  const Json row{{"id", "t1"}, {"created_at", "2024-01-02T03:04:05.000Z"}, {"title", "Lezen"}};
  folder.write(Json{{"programs", {program("p", 1)}}, {"tasks", {row, task("t2", std::nullopt)}}});
  auto store = makeStore();
  ASSERT_TRUE(finish(store->loadAll()));
  ASSERT_TRUE(finish(backend->remove("tasks", "t1")));
  const Removed first{row, "tasks"};
  const Removed second{Json{{"id", "t2"}, {"title", "t2"}}, "tasks"};
  store->setRemoved(first);
  store->setRemoved(second);

  // An older record comes back but leaves the newer offer in place.
  ASSERT_TRUE(finish(store->restore(first)));
  EXPECT_EQ(store->removed(), second);
  const Json tasks = folder.stored()["tasks"];
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[1], row);
  EXPECT_EQ(store->tasks()->size(), 2u);
}

// The store's reads as it runs them, on the pool and back through
// `runInPool`, each held at a door until the test lets it in: reads go in in
// the order they were asked for, and the test waits for the work it let in,
// not for a time.
class HeldReads {
 public:
  explicit HeldReads(AppStore& store) {
    store.setWorker([door = door_, &store](std::function<void()> work, std::function<void()> then) {
      const std::size_t turn = door->asked++;
      runInPool(
          store,
          [door, turn, work = std::move(work)] {
            door->enter(turn);
            work();
            door->leave();
          },
          [door, then = std::move(then)] {
            ++door->handed;
            then();
          });
    });
  }
  // A failed check leaves no read held on the pool.
  ~HeldReads() { let(SIZE_MAX); }
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;

  // Lets the first `reads` reads in.
  void let(std::size_t reads) {
    std::lock_guard<std::mutex> lock(door_->mutex);
    door_->open = reads;
    door_->moved.notify_all();
  }
  // Until the work of the first `reads` reads ended.
  void waitRan(std::size_t reads) const {
    std::unique_lock<std::mutex> lock(door_->mutex);
    door_->moved.wait(lock, [&] { return door_->ran >= reads; });
  }
  std::size_t asked() const { return door_->asked; }
  std::size_t handed() const { return door_->handed; }

 private:
  struct Door {
    void enter(std::size_t turn) {
      std::unique_lock<std::mutex> lock(mutex);
      moved.wait(lock, [&] { return turn < open; });
    }
    void leave() {
      std::lock_guard<std::mutex> lock(mutex);
      ++ran;
      moved.notify_all();
    }
    std::mutex mutex;
    std::condition_variable moved;
    std::size_t open = 0;
    std::size_t ran = 0;
    std::size_t asked = 0;   // UI thread
    std::size_t handed = 0;  // UI thread
  };
  // Shared with the reads, which may end after the test let go of it.
  std::shared_ptr<Door> door_ = std::make_shared<Door>();
};

// A root torn down during a read (a language change, a retry, quitting)
// destroys its store while rows are still being typed on pool threads:
// nothing may be handed back to it. The store goes at every step of a large
// read, table by table: before a table's work starts, while it runs, once it
// ended with its hand-back on the way, and once that ran; the last step is
// after every table was handed back.
TEST_F(AppStoreTest, AStoreDestroyedDuringALargeReadIsHandedNothing) {
  constexpr int kRows = 5'000;
  const Json sessions = hourlySessions(kRows);
  folder.write(Json{{"programs", {program("p", 1)}}, {"study_sessions", sessions}});
  backend = folder.openBackend();

  enum class Step { LetIn, Ended, HandedBack };
  const std::size_t tables = kWatchedTables.size();
  for (std::size_t table = 0; table <= tables; ++table) {
    for (const Step step : {Step::LetIn, Step::Ended, Step::HandedBack}) {
      // Before the first table there is only the moment before it.
      if (table == 0 && step != Step::HandedBack) continue;
      SCOPED_TRACE(::testing::Message() << "table " << table << ", "
                                        << (step == Step::LetIn ? "let in" : step == Step::Ended ? "ended" : "handed back"));
      auto store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
      HeldReads reads(*store);
      int told = 0;
      QObject::connect(store.get(), &AppStore::studySessionsChanged, [&told] { ++told; });
      store->loadAll();
      ASSERT_EQ(reads.asked(), tables);

      // The tables before this one are read and handed back.
      const std::size_t before = step == Step::HandedBack ? table : table - 1;
      reads.let(before);
      reads.waitRan(before);
      testing::waitUntil([&] { return reads.handed() == before; });
      if (step != Step::HandedBack) {
        reads.let(table);
        // Its hand-back is posted or about to be, and not run: the UI thread
        // handles no event before the store goes.
        if (step == Step::Ended) reads.waitRan(table);
      }
      const std::size_t handed = reads.handed();
      const int toldBefore = told;
      store.reset();

      // Every read still held runs to its end and finds nobody.
      reads.let(tables);
      reads.waitRan(tables);
      testing::turn();
      testing::turn();
      EXPECT_EQ(reads.handed(), handed) << "a hand-back ran after the store was destroyed";
      EXPECT_EQ(told, toldBefore);
      if (table == 0) {
        EXPECT_EQ(told, 0) << "gone before any table was read";
      }
      if (table == tables && step == Step::HandedBack) {
        EXPECT_EQ(told, 1) << "gone after the whole read";
      }
    }
  }

  // The backend, the pool and the event loop go on as before.
  AppStore after(*backend, memory, folder.time, folder.time);
  ASSERT_TRUE(finish(after.loadAll()));
  EXPECT_EQ(after.studySessions()->size(), std::size_t{kRows});
}

TEST_F(AppStoreTest, DisposedStoreStopsItsTimersAndTellsNobody) {
  folder.write(Json{{"programs", {program("p", 1)}}});
  auto store = makeStore();
  ASSERT_TRUE(finish(store->loadAll()));
  store->watchDays();
  emit backend->changes("tasks");
  EXPECT_EQ(folder.time.pendingTimers(), 2u);
  Told told(*store);
  store->dispose();
  EXPECT_EQ(folder.time.pendingTimers(), 0u);
  store->checkDay();
  store->reset();
  emit backend->changes("tasks");
  ASSERT_TRUE(finish(backend->insert("programs", program("q", 2))));
  store->load("programs");
  spin();
  EXPECT_EQ(store->programs()->size(), 2u);
  EXPECT_TRUE(told.take().isEmpty());
  EXPECT_EQ(folder.time.pendingTimers(), 0u);
}

}  // namespace
}  // namespace vamsu::app
