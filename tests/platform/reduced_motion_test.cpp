/*
 * Checks how the settings of two desktops become one answer, animations off or not, and how an
 * installed setting takes over that answer for the whole program until it is uninstalled.
 */
#include <gtest/gtest.h>

#include "platform/motion/ReducedMotion.h"

namespace vamsu::platform {
namespace {

TEST(ReducedMotion, GnomeAndKdeTurnAnimationsOffOtherwiseTheyStayOn) {
  // The factor in the other group is a decoy: only the one under [KDE] counts, and only 0 turns
  // animations off, so 0.5 leaves them on.
  const QString kdeOff = QStringLiteral("[General]\nAnimationDurationFactor=1\n[KDE]\nAnimationDurationFactor=0\n");
  const QString kdeSlow = QStringLiteral("[KDE]\nAnimationDurationFactor=0.5\n");
  const QString kdeElsewhere = QStringLiteral("[General]\nAnimationDurationFactor=0\n");
  struct Case {
    std::optional<QString> gnome, kde;
    bool off;
  };
  for (const Case& c : {Case{QStringLiteral("false"), std::nullopt, true}, Case{QStringLiteral("true"), std::nullopt, false},
                        Case{std::nullopt, kdeOff, true}, Case{std::nullopt, kdeSlow, false},
                        Case{std::nullopt, kdeElsewhere, false}, Case{std::nullopt, std::nullopt, false},
                        Case{QStringLiteral("true"), kdeOff, true}}) {
    // Either desktop is enough: GNOME's "true" does not undo KDE's 0.
    EXPECT_EQ(DesktopMotion::offFrom(c.gnome, c.kde), c.off) << c.gnome.value_or("-").toStdString() << " / "
                                                             << c.kde.value_or("-").toStdString();
  }
}

TEST(ReducedMotion, AnInstalledSettingAnswersUntilUninstalled) {
  FixedMotion off(true);
  ReducedMotion::install(&off);
  EXPECT_TRUE(ReducedMotion::current().animationsOff());
  off.setOff(false);
  EXPECT_FALSE(ReducedMotion::current().animationsOff());
  // The installed setting is a local that is used by its address, so it has to be uninstalled
  // before the test returns.
  ReducedMotion::install(nullptr);
  EXPECT_NE(&ReducedMotion::current(), &off);
}

}  // namespace
}  // namespace vamsu::platform
