#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "app/data/store/AppStore.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/shell/CloudSync.h"
#include "bench/TenYearStudy.h"
#include "platform/files/FileSystem.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/PoolSteps.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/StudyFolder.h"
#include "tests/support/Waiting.h"

// A root torn down (quitting, a retry, a language change) goes at whatever
// moment it is, with answers still on their way to it. Whatever was under
// way is dropped with what it would touch: nothing runs on a destroyed
// root, screen or store. These run under AddressSanitizer in `make test`
// (`make asan`), where a step that touched freed memory ends the run.
namespace vamsu::app {
namespace {

// The seed of the moments: TIRLU_SEED replays a run; without it, a new one.
unsigned seedOfThisRun() {
  if (const char* given = std::getenv("TIRLU_SEED")) return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  return std::random_device{}();
}

// The app's start over a study folder of real files: the backend opens it
// (reading the study on the pool), then the real root is made over it and
// loads every table, as `startApp` does; its clock and timers are the
// folder's fakes.
class Start {
 public:
  Start(testing::StudyFolder& folder, FileMemory& memory) {
    BackendServices services = folder.services;
    services.nudge = &DownloadNudge::processWide();
    services.offThread = true;
    RootServices root;
    root.clock = &folder.time;
    root.timers = &folder.time;
    root.sleep = &sleep_;
    root.languages = [] { return QStringList{QStringLiteral("nl")}; };
    LocalBackend::open(services).listen(&starter_, [this, &memory, root](const std::shared_ptr<LocalBackend>* backend,
                                                                        std::exception_ptr) {
      if (!backend) return;
      app_ = std::make_unique<VamsuApp>(
          *backend, memory, std::nullopt,
          std::make_unique<ThemeSetting>(ThemeChoice::Light, std::nullopt, &memory), nullptr, root);
      app_->resize(testing::kDesktopSize);
      app_->show();
    });
  }

  // The first data screen shows: every table read, the shell in its place.
  bool shown() const { return app_ && app_->store().loaded() && !app_->store().loadError(); }
  AppStore& store() const { return app_->store(); }

 private:
  testing::FakeSleepClock sleep_;
  QObject starter_;
  std::unique_ptr<VamsuApp> app_;
};

// The study of ten years as the benchmarks make it, every table read side
// by side.
constexpr int kSessions = 50'000;

class RootTeardown : public ::testing::Test {
 protected:
  void SetUp() override {
    FileSystem::real().writeFlushed(folder.studyFile(), bench::tenYearStudy(kSessions));
  }

  // Lets the start go on, its pool's tasks one at a time, each followed by
  // what it handed back (`testing::PoolSteps`), for `steps` steps; without a
  // count, until the first data screen shows. Gives the steps it took.
  static int run(const Start& start, testing::PoolSteps& pool, std::optional<int> steps) {
    int step = 0;
    for (; steps ? step < *steps : !start.shown() && step < 20'000; ++step) pool.stepAndHandBack();
    return step;
  }

  testing::StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
};

TEST_F(RootTeardown, TheRootOverTheTenYearStudyGoneAtFiftyRandomMomentsOfItsReadIsHandedNothing) {
  // How many steps the whole start takes: its moments are counted in the
  // start's own steps, not in this machine's time.
  int whole = 0;
  {
    testing::PoolSteps pool;
    Start start(folder, memory);
    whole = run(start, pool, std::nullopt);
    ASSERT_TRUE(start.shown());
    EXPECT_EQ(start.store().studySessions()->size(), std::size_t{kSessions});
  }
  testing::spin(5);

  const unsigned seed = seedOfThisRun();
  std::printf("the moments' seed: %u (TIRLU_SEED=%u replays them); a whole start: %d steps\n", seed, seed, whole);
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> at(0, whole);
  // Where in the step after those the root goes: before its pool task, while
  // that runs, or once it ended with its hand-back still waiting.
  std::uniform_int_distribution<int> within(0, 2);
  static constexpr const char* kWithin[] = {"before the next task", "during it", "before its hand-back"};
  for (int moment = 0; moment < 50; ++moment) {
    const int steps = at(random);
    const int where = within(random);
    SCOPED_TRACE(::testing::Message() << "moment " << moment << " after " << steps << " steps, " << kWithin[where]
                                      << ", seed " << seed);
    {
      testing::PoolSteps pool;
      auto start = std::make_unique<Start>(folder, memory);
      run(*start, pool, steps);
      if (where == 1) pool.letIn();
      if (where == 2) pool.step();
      start.reset();
    }
    // What the pool still hands back finds nobody.
    testing::turn();
    testing::turn();
  }

  // The pool and the event loop go on as before: a start after all of
  // them shows the whole study.
  Start after(folder, memory);
  testing::waitUntil([&] { return after.shown(); });
  ASSERT_TRUE(after.shown());
  EXPECT_EQ(after.store().studySessions()->size(), std::size_t{kSessions});
}

// The cloud sheet's switch asks for the cloud folder's state; before the
// answer comes, the user closes the sheet, or the language changes and the
// page tree is built anew. The answer then finds no sheet: no dialog opens
// over a page that is gone and nothing is switched. (A step that still ran
// made a QPointer from the freed sheet: Qt read the freed object, which
// `make asan` fills, so that it fails there.)
TEST(LateAnswers, TheCloudSheetGoneBeforeItsAnswerIsHandedNothing) {
  for (const bool languageChange : {false, true}) {
    SCOPED_TRACE(languageChange ? "a language change" : "the sheet closed");
    Future<std::optional<CloudState>> answer;
    shell::setCloudStateAsk([answer](StoreSettings&) { return answer; });
    {
      testing::ScreenHarness screen({testing::kDesktopSize});
      screen.study(Json{{"programs", {Json{{"id", "p"}, {"name", "Focus"}, {"sort", 1}}}},
                        {"courses", {Json{{"id", "c1"}, {"name", "Lezen"}, {"sort", 1}, {"color", 2}}}}});
      screen.start();
      shell::openCloudSheet(screen.place());
      screen.settle();
      const auto top = [&]() -> Route* {
        RootNavigator* navigator = RootNavigator::find(screen.place());
        return navigator ? navigator->top() : nullptr;
      };
      ASSERT_TRUE(top());
      QPointer<shell::CloudSyncSheet> sheet = top()->findChild<shell::CloudSyncSheet*>();
      ASSERT_TRUE(sheet);
      QTest::mouseClick(sheet->control(), Qt::LeftButton, {}, sheet->control()->rect().center());
      screen.settle();
      ASSERT_TRUE(sheet->busy()) << "waiting for the cloud folder's state";
      if (languageChange) {
        screen.setLanguage(QStringLiteral("en"));
      } else {
        top()->pop();
      }
      // As the running event loop would.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      screen.settle();
      ASSERT_FALSE(sheet) << "the sheet is gone";
      ASSERT_EQ(top(), nullptr);
      CloudState shared;
      shared.exists = true;
      shared.device = QStringLiteral("iphone");
      answer.complete(shared);
      screen.settle();
      EXPECT_EQ(top(), nullptr) << "a dialog opened over a page that is gone";
      EXPECT_FALSE(screen.store().settings().cloudSync());
    }
    shell::setCloudStateAsk({});
  }
}

}  // namespace
}  // namespace vamsu::app
