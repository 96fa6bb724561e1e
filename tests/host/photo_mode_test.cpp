/*
 * Pins how VAMSU_MAAT becomes a size, and how VAMSU_FOTO and VAMSU_DATA select a mode.
 */
#include <gtest/gtest.h>

#include "host/PhotoMode.h"

namespace vamsu::host {
namespace {

TEST(PhotoMode, SizeFromMaat) {
  struct Case {
    const char* maat;
    std::optional<QSizeF> size;
  } cases[] = {
      {"390x844", QSizeF(390, 844)}, {"x390x844", QSizeF(390, 844)},
      {"390xx844x", QSizeF(390, 844)}, {"390", std::nullopt},
      {"1x2x3", std::nullopt},        {"axb", std::nullopt},
      {"390xax844", QSizeF(390, 844)}, {"", std::nullopt},
      {"1200.5x800", QSizeF(1200.5, 800)},
  };
  // Pieces that are empty or not a number drop out and exactly two must remain: "390xax844" leaves
  // 390 and 844, while "1x2x3" leaves three and gives no size.
  for (const auto& c : cases) {
    QProcessEnvironment env;
    env.insert("VAMSU_MAAT", c.maat);
    EXPECT_EQ(photoSize(env), c.size) << c.maat;
  }
}

TEST(PhotoMode, PresentEvenWhenEmpty) {
  QProcessEnvironment env;
  EXPECT_FALSE(photoMode(env));
  env.insert("VAMSU_FOTO", "");
  EXPECT_TRUE(photoMode(env));
  EXPECT_FALSE(trialRun(env));
  // Unlike VAMSU_FOTO, presence is not enough here: the value must be non-empty.
  env.insert("VAMSU_DATA", "");
  EXPECT_FALSE(trialRun(env));
  env.insert("VAMSU_DATA", "/tmp/demo");
  EXPECT_TRUE(trialRun(env));
}

}  // namespace
}  // namespace vamsu::host
