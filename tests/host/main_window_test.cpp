/*
 * Builds real MainWindows from made-up environments and checks their size, colours, photo mode,
 * stored frame and key clean-up. A test steers a run through the variables it hands to make(), not
 * through those of the process. The windows of one test share the fixture's preferences and data
 * folder, and that is how a second window finds what the first one stored. Timed steps wait until
 * the test advances the fake time.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

#include "app/core/AppPool.h"
#include "app/data/device/FileMemory.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/theme/AppColors.h"
#include "host/Appearance.h"
#include "host/MainWindow.h"
#include "host/OldClaudeKey.h"
#include "platform/channels/Messenger.h"
#include "platform/files/FileSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"
#include "tests/support/FakeTime.h"

namespace vamsu::host {
namespace {

using namespace std::chrono_literals;

// The application palette belongs to the whole process, so it is saved before each test and put
// back after it; otherwise the last test's colours would reach the tests that follow.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { system = QApplication::palette(); }
  void TearDown() override { QApplication::setPalette(system); }

  // The caller owns the window and must let it go before the fixture ends, since it is built on
  // the fixture's messenger, preferences and timers.
  std::unique_ptr<MainWindow> make(const QProcessEnvironment& env) {
    HostServices services{messenger, prefs, *secrets, "nl.vamsu.tirlu"};
    services.timers = &time;
    return std::make_unique<MainWindow>(services, env);
  }
  QProcessEnvironment envWith(std::initializer_list<std::pair<const char*, QString>> vars) {
    // Starts empty, so nothing from the shell that runs the tests gets in. VAMSU_DATA makes it a
    // trial run on a throwaway folder; it goes in first, so a test's own value would replace it.
    QProcessEnvironment env;
    env.insert("VAMSU_DATA", dataDir.path());
    for (const auto& [k, v] : vars) env.insert(k, v);
    return env;
  }

  QPalette system;
  vamsu::testing::FakeTime time;
  QTemporaryDir dataDir, prefsDir;
  Messenger messenger;
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
};

TEST_F(MainWindowTest, FirstWindowIsTitledSizedAndLimited) {
  auto window = make(envWith({}));
  window->show();
  EXPECT_EQ(window->windowTitle(), "TIRLU");
  // The preferences are still empty here, so no stored frame takes the place of this first size.
  EXPECT_EQ(window->contentView()->size(), QSize(1200, 800));
  EXPECT_EQ(window->minimumSize(), QSize(390, 620));
  EXPECT_FALSE(window->inPhotoMode());
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
}

TEST_F(MainWindowTest, BackgroundFollowsTheStoredLookFromTheStart) {
  auto dark = make(envWith({{"VAMSU_THEMA", "donker"}}));
  // The window isn't shown, so the colour has to be there once the constructor is done.
  EXPECT_EQ(dark->contentView()->palette().color(QPalette::Window), QColor(20, 20, 22));
  auto light = make(envWith({{"VAMSU_THEMA", "licht"}}));
  EXPECT_EQ(light->contentView()->palette().color(QPalette::Window), QColor(243, 241, 236));
}

TEST_F(MainWindowTest, PhotoModeIsInvisibleClickThroughAndSizedByMaat) {
  auto window = make(envWith({{"VAMSU_FOTO", dataDir.filePath("a.png")}, {"VAMSU_MAAT", "390x844"}}));
  window->show();
  EXPECT_TRUE(window->inPhotoMode());
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 0.0);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_EQ(window->contentView()->size(), QSize(390, 844));
  // Whatever placing the window did to its size, the second sizing puts it
  // right.
  window->resize(500, 500);
  // The second sizing comes at 400 ms. The 500 pixels of height before it are below the 620
  // minimum of a normal window, so photo mode must not set that limit or the resize would be
  // raised to it.
  time.advance(399ms);
  EXPECT_EQ(window->size(), QSize(500, 500));
  time.advance(1ms);
  EXPECT_EQ(window->contentView()->size(), QSize(390, 844));
  EXPECT_FALSE(prefs.value(MainWindow::kFrameKey).has_value());
}

TEST_F(MainWindowTest, PhotoModeWithoutTwoNumbersKeepsTheFirstSize) {
  // An empty VAMSU_FOTO still switches photo mode on: being set is what counts. "1x2x3" gives
  // three numbers instead of two, so the size stays 1200 by 800.
  auto window = make(envWith({{"VAMSU_FOTO", ""}, {"VAMSU_MAAT", "1x2x3"}}));
  window->show();
  EXPECT_TRUE(window->inPhotoMode());
  EXPECT_EQ(window->contentView()->size(), QSize(1200, 800));
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 0.0);
}

TEST_F(MainWindowTest, FrameIsSavedAndRestored) {
  {
    auto window = make(envWith({}));
    window->show();
    window->resize(700, 650);
    // The first window is destroyed at the end of this block, so the size can reach the next one
    // through the preferences alone. 700 by 650 lies above the minimum, so the limits don't alter
    // it.
    window->close();  // saves and hides
    EXPECT_TRUE(prefs.bytesValue(MainWindow::kFrameKey).has_value());
  }
  auto again = make(envWith({}));
  again->show();
  EXPECT_EQ(again->size(), QSize(700, 650));
}

TEST_F(MainWindowTest, ClosingHidesAndBringForwardShowsTheSameWindow) {
  auto window = make(envWith({}));
  window->show();
  window->close();
  EXPECT_FALSE(window->isVisible());
  // Qt calls a minimized window visible too, so isMinimized below is the check that shows
  // bringForward has restored it.
  window->showMinimized();
  window->bringForward();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

TEST_F(MainWindowTest, KeyCleanUpRunsOnlyOutsideTrialRuns) {
  make(envWith({}));
  EXPECT_FALSE(prefs.boolValue(OldClaudeKey::kDoneKey).has_value());
  QProcessEnvironment normal;
  // Leaving out VAMSU_DATA makes this a normal run; XDG_DATA_HOME points it at the temporary
  // folder instead of the user's own data.
  normal.insert("XDG_DATA_HOME", dataDir.path());
  make(normal);
  EXPECT_EQ(prefs.boolValue(OldClaudeKey::kDoneKey), true);
}

// The forced look is the window's own: the application palette stays the
// system's, so App, left for the automatic appearance, follows the system
// at once and on every later change, without a restart.
TEST_F(MainWindowTest, AutomaticAfterAStoredLookFollowsTheSystem) {
  // Changes the Window colour alone, which is enough for the app to take the system as light or
  // dark.
  auto systemLook = [](const QColor& window) {
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Window, window);
    return p;
  };
  QApplication::setPalette(systemLook(QColor(250, 250, 250)));
  // Written before the window is made, because the window takes its look from this file as it
  // starts. FileMemory below reads the same folder, so App starts from "donker" as well.
  QFile settings(dataDir.filePath("apparaat.json"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(R"({"weergave":"donker"})");
  settings.close();

  auto window = make(envWith({}));
  window->show();
  EXPECT_EQ(window->contentView()->palette().color(QPalette::Window), QColor(20, 20, 22));

  QTemporaryDir support;
  app::BackendServices backendServices;
  backendServices.files = &FileSystem::real();
  backendServices.clock = &time;
  backendServices.timers = &time;
  backendServices.dataFolder = dataDir.path();
  backendServices.support = support.path();
  backendServices.cloudAllowed = false;
  auto backend = std::make_shared<app::LocalBackend>(backendServices,
                                                     app::openOwnStorage(backendServices));
  app::FileMemory memory([this] { return dataDir.path(); });
  app::RootServices rootServices;
  rootServices.clock = &time;
  rootServices.timers = &time;
  rootServices.languages = [] { return QStringList{"nl-NL"}; };
  auto* root = new app::VamsuApp(backend, memory, std::nullopt,
                                 app::ThemeSetting::load(memory, std::nullopt),
                                 window->contentView(), rootServices);
  root->setGeometry(window->contentView()->rect());
  root->show();
  // Reads the middle pixel of what is really painted, so a palette that is right but not drawn
  // would still fail.
  auto shown = [&] {
    time.advance(1s);  // past the cross-fade
    const QImage image = root->shotBoundary()->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
  };
  EXPECT_EQ(shown(), app::AppColors::dark().background) << "the stored look";

  root->look().choose(app::ThemeChoice::Auto);
  EXPECT_EQ(shown(), app::AppColors::light().background) << "the system's, not the window's";
  QApplication::setPalette(systemLook(QColor(30, 30, 30)));
  EXPECT_EQ(shown(), app::AppColors::dark().background) << "the system turned dark";
  QApplication::setPalette(systemLook(QColor(250, 250, 250)));
  EXPECT_EQ(shown(), app::AppColors::light().background) << "and light again";
  // Work from the pool may post results to this thread, and handling those may start new work, so
  // waiting and processing take turns before root goes.
  for (int i = 0; i < 20; ++i) {
    app::AppPool::threads().waitForDone();
    QCoreApplication::processEvents();
  }
  // Locals are destroyed in reverse order, so memory and support would go before window, the
  // parent that would otherwise delete root. Deleting it here keeps it from outliving what it was
  // given.
  delete root;
}

}  // namespace
}  // namespace vamsu::host
