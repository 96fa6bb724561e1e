#include <QApplication>
#include <QCloseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Appearance.h"
#include "host/MainWindow.h"
#include "host/OldClaudeKey.h"
#include "platform/channels/Messenger.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"

namespace vamsu::host {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { showLook(std::nullopt); }

  std::unique_ptr<MainWindow> make(const QProcessEnvironment& env) {
    return std::make_unique<MainWindow>(HostServices{messenger, prefs, *secrets, "nl.vamsu.tirlu"},
                                        env);
  }
  QProcessEnvironment envWith(std::initializer_list<std::pair<const char*, QString>> vars) {
    QProcessEnvironment env;
    env.insert("VAMSU_DATA", dataDir.path());
    for (const auto& [k, v] : vars) env.insert(k, v);
    return env;
  }

  QTemporaryDir dataDir, prefsDir;
  Messenger messenger;
  PreferenceStore prefs{prefsDir.filePath("voorkeuren.json")};
  std::unique_ptr<SecretStore> secrets = SecretStore::create();
};

TEST_F(MainWindowTest, FirstWindowIsTitledSizedAndLimited) {
  auto window = make(envWith({}));
  window->show();
  EXPECT_EQ(window->windowTitle(), "TIRLU");
  EXPECT_EQ(window->contentView()->size(), QSize(1200, 800));
  EXPECT_EQ(window->minimumSize(), QSize(390, 620));
  EXPECT_FALSE(window->inPhotoMode());
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
}

TEST_F(MainWindowTest, BackgroundFollowsTheStoredLookFromTheStart) {
  auto dark = make(envWith({{"VAMSU_THEMA", "donker"}}));
  EXPECT_EQ(dark->contentView()->palette().color(QPalette::Window), QColor(20, 20, 22));
  showLook(std::nullopt);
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
  QTest::qWait(450);  // the second sizing keeps the same size
  EXPECT_EQ(window->contentView()->size(), QSize(390, 844));
  EXPECT_FALSE(prefs.value(MainWindow::kFrameKey).has_value());
}

TEST_F(MainWindowTest, PhotoModeWithoutTwoNumbersKeepsTheFirstSize) {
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
  window->showMinimized();
  window->bringForward();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

TEST_F(MainWindowTest, KeyCleanUpRunsOnlyOutsideTrialRuns) {
  make(envWith({}));
  EXPECT_FALSE(prefs.boolValue(OldClaudeKey::kDoneKey).has_value());
  QProcessEnvironment normal;
  normal.insert("XDG_DATA_HOME", dataDir.path());
  make(normal);
  EXPECT_EQ(prefs.boolValue(OldClaudeKey::kDoneKey), true);
}

}  // namespace
}  // namespace vamsu::host
