/*
 * Sets environment variables and checks what the run mode accessors make of them: defaults for
 * unreadable values, and modes that stay off until another variable is present. Empty and unset
 * are not the same everywhere, so the cases keep them apart.
 */
#include <gtest/gtest.h>

#include "app/core/RunModes.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::app {
namespace {

using vamsu::testing::ScopedEnv;

TEST(RunModes, NumbersThatDoNotReadCountAsAbsent) {
  struct Case {
    const char* value;  // nullptr: unset
    double scale;
  } cases[] = {{nullptr, 2}, {"1", 1}, {"1.5", 1.5}, {" 3 ", 3}, {"twee", 2}, {"", 2}, {"nan", 2}};
  // The null case unsets the variable explicitly, so that a value from the surrounding shell
  // cannot replace the default.
  for (const auto& c : cases) {
    ScopedEnv env;
    c.value ? env.set("VAMSU_SCHERP", c.value) : env.unset("VAMSU_SCHERP");
    EXPECT_DOUBLE_EQ(shotScale(), c.scale) << (c.value ? c.value : "(unset)");
  }
}

// The value is taken whole or not at all: "40xa" gives 59 and 34, not 40 and 34.
TEST(RunModes, ShotInsets) {
  struct Case {
    const char* value;
    std::pair<double, double> insets;
  } cases[] = {{nullptr, {59, 34}}, {"40x20", {40, 20}}, {"40", {59, 34}},
               {"40xa", {59, 34}},  {"x40x20", {59, 34}}, {"1.5x2", {1.5, 2}}};
  for (const auto& c : cases) {
    ScopedEnv env;
    c.value ? env.set("VAMSU_RAND", c.value) : env.unset("VAMSU_RAND");
    EXPECT_EQ(shotInsets(), c.insets) << (c.value ? c.value : "(unset)");
  }
}

// Either variable is enough on its own, but an empty one counts as absent.
TEST(RunModes, TrialRunNeedsANonEmptyFolderOrShot) {
  struct Case {
    const char* data;
    const char* foto;
    bool trial;
  } cases[] = {{nullptr, nullptr, false}, {"", nullptr, false}, {"/tmp/x", nullptr, true},
               {nullptr, "", false},      {nullptr, "/tmp/a.png", true}};
  for (const auto& c : cases) {
    ScopedEnv env;
    c.data ? env.set("VAMSU_DATA", c.data) : env.unset("VAMSU_DATA");
    c.foto ? env.set("VAMSU_FOTO", c.foto) : env.unset("VAMSU_FOTO");
    EXPECT_EQ(trialRun(), c.trial);
  }
}

// One environment is changed between calls, so a value cached at the first call would fail here.
// Only "true" has been accepted for the test marker; "1" is not.
TEST(RunModes, AccessorsReadTheEnvironmentAtEachCall) {
  ScopedEnv env;
  env.set("VAMSU_TEST", "true");
  EXPECT_TRUE(underTest());
  env.set("VAMSU_TEST", "1");
  EXPECT_FALSE(underTest());
  env.set("VAMSU_WACHT", "5");
  EXPECT_EQ(shotWait(), 5.0);
  env.set("VAMSU_WACHT", "lang");
  EXPECT_EQ(shotWait(), std::nullopt);
}

// Both values are set from the start, yet they read as absent until VAMSU_DATA is there too.
TEST(RunModes, FocusTrialAndAppTapNeedTheirPrerequisites) {
  ScopedEnv env;
  env.unset("VAMSU_DATA").set("VAMSU_FOCUS", "slot").set("VAMSU_INTIKKEN", "streng");
  EXPECT_EQ(startFocusTrial(), std::nullopt);
  EXPECT_EQ(startAppTap(), std::nullopt);
  env.set("VAMSU_DATA", "/tmp/demo");
  EXPECT_EQ(startFocusTrial(), QString("slot"));
  EXPECT_EQ(startAppTap(), QString("streng"));
}

TEST(RunModes, TabIslandPadAndKit) {
  ScopedEnv env;
  env.set("VAMSU_TAB", "1");
  EXPECT_EQ(startTab(), 1);
  env.set("VAMSU_TAB", "twee");
  EXPECT_EQ(startTab(), std::nullopt);

  // With VAMSU_FOTO unset, the island and pad values are ignored.
  env.unset("VAMSU_FOTO").set("VAMSU_EILAND", "notch").set("VAMSU_IPAD", "ja");
  EXPECT_EQ(startIsland(), std::nullopt);
  EXPECT_FALSE(padShot());
  // Here an empty VAMSU_FOTO is enough, whereas trialRun does not count an empty one.
  env.set("VAMSU_FOTO", "");
  EXPECT_EQ(startIsland(), QString("notch"));
  EXPECT_TRUE(padShot());

  // For the kit, by contrast, being set is not enough: an empty value leaves it off.
  env.set("VAMSU_KIT", "");
  EXPECT_FALSE(startKit());
  env.set("VAMSU_KIT", "1");
  EXPECT_TRUE(startKit());
}

}  // namespace
}  // namespace vamsu::app
