/*
 * Builds the whole app widget on a temporary study folder and checks what its root shows and does
 * as the store changes. Tests write through the store or set its error and removed values, then
 * look for the resulting screen or snack bar in the widget tree. The fake time serves as both
 * clock and timers, so a snack bar's life is measured to the millisecond. Events still need a spin
 * after the clock moves before a widget is really gone.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/FakeSleepClock.h"
#include "tests/support/StudyFolder.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/VamsuApp.h"
#include "app/data/AppError.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/VamsuStorage.h"
#include "app/ui/lifecycle/AppLifecycle.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/root/LoadErrorView.h"
#include "app/ui/kit/ProgressRing.h"
#include "app/ui/kit/SnackBar.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::FakeSleepClock;
using testing::finish;
using testing::spin;
using testing::StudyFolder;

// A cloud study that has not arrived yet.
class ArrivingStorage final : public VamsuStorage {
 public:
  QString folder() const override { return QStringLiteral("/nergens"); }
  QString label() const override { return QStringLiteral("iCloud"); }
  Future<std::optional<std::string>> stamp() override { return Future<std::optional<std::string>>::ready({}); }
  // This failure sets the loading test apart: the backend must turn it into the fetching error
  // instead of taking the study for an empty one.
  Future<std::optional<std::string>> read() override {
    return Future<std::optional<std::string>>::failedWith(StudyOnItsWay());
  }
  Future<std::optional<std::string>> write(const std::string&) override { return stamp(); }
  Future<Done> backup() override { return done(); }
  Future<Done> latest() override { return done(); }
  Future<Done> saveFile(const QString&, const QByteArray&) override { return done(); }
  QUrl fileUrl(const QString&) const override { return {}; }
  Future<Done> removeFile(const QString&) override { return done(); }
};

Json program() { return Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}; }

// The tests share one folder with its fake time, a fake sleep clock and a device memory in the
// same folder. The root borrows these by pointer or reference, so it must not outlive the fixture.
class Root : public ::testing::Test {
 protected:
  // The texts compared below are Dutch, and the locale belongs to the process, not to the root.
  void SetUp() override { useAppLocale("nl"); }

  // Returns a root that has been shown and has had its first events handled, so a test can look
  // for screens and click buttons at once.
  std::unique_ptr<VamsuApp> makeRoot(std::shared_ptr<LocalBackend> backend) {
    RootServices services;
    services.clock = &folder.time;
    services.timers = &folder.time;
    services.sleep = &sleep;
    services.languages = [] { return QStringList{"nl-NL"}; };
    auto root = std::make_unique<VamsuApp>(std::move(backend), memory, std::nullopt,
                                           std::make_unique<ThemeSetting>(), nullptr, services);
    root->resize(420, 700);
    root->show();
    spin();
    return root;
  }
  std::unique_ptr<VamsuApp> makeRoot() { return makeRoot(folder.openBackend()); }

  static Home* home(VamsuApp& root) { return root.findChild<Home*>(); }

  // The snack bar on screen: its text and its action, if any.
  static std::optional<std::pair<QString, QString>> bar(VamsuApp& root) {
    const auto bars = root.findChildren<SnackBar*>();
    if (bars.isEmpty()) return std::nullopt;
    // A new bar has to replace the old one, so two at a time fail the test here. An empty second
    // text in the result means that the bar has no action.
    EXPECT_EQ(bars.size(), 1);
    SnackBar* b = bars.front();
    EXPECT_TRUE(b->isVisible());
    return std::make_pair(b->text(), b->actionButton() ? b->actionButton()->text() : QString());
  }

  StudyFolder folder;
  FakeSleepClock sleep;
  FileMemory memory{[this] { return folder.dir.path(); }};
};

TEST_F(Root, TheFirstScreenFollowsTheStore) {
  {
    auto root = makeRoot();
    EXPECT_EQ(home(*root)->screen(), Home::Screen::Setup) << "an empty study needs the setup";
    // The write goes through the store, with the backend call as its work, so that the store
    // learns of the change and the home leaves the setup.
    ASSERT_TRUE(finish(root->store().write("programs", [&] { return root->backend().insert("programs", program()); })));
    EXPECT_EQ(home(*root)->screen(), Home::Screen::Shell);
    EXPECT_TRUE(root->findChild<QWidget*>("shellPlace"));
    // After a reset the store has nothing loaded, which must look like loading and not like an
    // empty study.
    root->store().reset();
    EXPECT_EQ(home(*root)->screen(), Home::Screen::Loading);
    EXPECT_TRUE(home(*root)->current()->findChild<ProgressRing*>());
  }
  {
    // Still on its way from the cloud: a ring above the text, no button.
    auto backend = std::make_shared<LocalBackend>(folder.services, std::make_shared<ArrivingStorage>());
    // The outcome is not asserted, since this load is meant to fail; the error it leaves behind is
    // checked next.
    finish(backend->load());
    ASSERT_EQ(backend->readError(), errors::fetching());
    auto root = makeRoot(backend);
    auto* view = qobject_cast<LoadErrorView*>(home(*root)->current());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->busy());
    EXPECT_FALSE(view->button());
    EXPECT_TRUE(view->findChild<ProgressRing*>());
    EXPECT_EQ(view->findChild<QLabel*>("loadErrorMessage")->text(), "Je gegevens worden opgehaald");
  }
}

TEST_F(Root, AStoreErrorIsASnackBarForFourSeconds) {
  folder.write(Json{{"programs", {program()}}});
  auto root = makeRoot();
  AppStore& store = root->store();
  store.setError(QStringLiteral("Opslaan lukte niet."));
  EXPECT_EQ(bar(*root), std::make_pair(QString("Opslaan lukte niet."), QString()));
  EXPECT_FALSE(store.error()) << "the root takes the text";

  // The first bar is two seconds old when the second error comes. The new one must get four full
  // seconds: it is still there after 3999 ms and goes at 4000.
  folder.time.advance(2s);
  store.setError(errors::tooMuch());
  EXPECT_EQ(bar(*root), std::make_pair(errors::tooMuch(), QString())) << "a new error replaces the old";
  folder.time.advance(3999ms);
  EXPECT_TRUE(bar(*root));
  folder.time.advance(1ms);
  spin();
  EXPECT_FALSE(bar(*root));
}

TEST_F(Root, ARemovalOffersToUndoItForFiveSeconds) {
  const Json first{{"id", "t1"}, {"created_at", "2024-01-02T03:04:05.000Z"}, {"title", "Lezen"}};
  const Json second{{"id", "t2"}, {"created_at", "2024-02-02T03:04:05.000Z"}, {"title", "Schrijven"}};
  folder.write(Json{{"programs", {program()}}, {"tasks", {first, second}}});
  auto root = makeRoot();
  AppStore& store = root->store();

  // Both rows are really removed before the offers are made. The second offer takes the place of
  // the first, so undoing brings back t2 and leaves t1 removed.
  for (const Json& row : {first, second}) {
    ASSERT_TRUE(finish(store.write("tasks", [&] { return root->backend().remove("tasks", row["id"].get<std::string>()); })));
    store.setRemoved(Removed{row, "tasks"});
  }
  EXPECT_EQ(bar(*root), std::make_pair(QString("Verwijderd"), QString("Herstel")));
  ASSERT_TRUE(folder.stored()["tasks"].empty());

  // The last millisecond in which the offer still stands.
  folder.time.advance(4999ms);
  QTest::mouseClick(root->findChild<SnackBar*>()->actionButton(), Qt::LeftButton);
  spin();
  // Comparing whole rows shows that the id and created_at come back too, not just the title.
  EXPECT_EQ(folder.stored()["tasks"], Json::array({second})) << "the row of the last bar, as it was";
  EXPECT_FALSE(store.removed());
  EXPECT_EQ(store.tasks()->size(), 1u);
  EXPECT_FALSE(bar(*root));

  // Left alone, the offer goes after five seconds.
  ASSERT_TRUE(finish(store.write("tasks", [&] { return root->backend().remove("tasks", "t2"); })));
  // Without this call the removal would happen but no bar would offer to undo it.
  store.setRemoved(Removed{second, "tasks"});
  folder.time.advance(4999ms);
  EXPECT_TRUE(bar(*root));
  folder.time.advance(1ms);
  spin();
  EXPECT_FALSE(bar(*root));
}

TEST_F(Root, ComingBackChecksTheDay) {
  auto root = makeRoot();
  QSignalSpy changed(&root->store(), &AppStore::dayChanged);
  emit root->lifecycle().shown();
  // The day is still the one on which the root was made, so becoming visible changes nothing.
  EXPECT_EQ(changed.count(), 0);

  // Woken the next morning, before any timer ran.
  folder.time.setMicros(folder.time.nowMicros() + 24LL * 3600 * 1'000'000);
  sleep.sleep(8h);
  // Waking can bring both signals in a row; the first one handles the new day and the second must
  // find nothing left to do.
  emit root->lifecycle().resumed();
  emit root->lifecycle().shown();
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(Root, TearDownLeavesNoTimerBehind) {
  folder.write(Json{{"programs", {program()}}});
  auto root = makeRoot();
  // A bar with its timer, an emptied store and a change signal from the backend give several parts
  // of the app something to wait for.
  root->store().setRemoved(Removed{program(), "programs"});
  root->store().reset();
  emit root->backend().changes("tasks");
  EXPECT_FALSE(macLockInUse()) << "under the test marker";
  // Without a pending timer at this point, the zero at the end would prove nothing.
  ASSERT_GT(folder.time.pendingTimers(), 0u);
  root.reset();
  spin();
  EXPECT_EQ(folder.time.pendingTimers(), 0u);
}

}  // namespace
}  // namespace vamsu::app
