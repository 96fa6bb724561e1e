/*
 * Checks the film that grows a tree from nothing to a given growth and age. The first tests pin
 * the scalar curves and their inverses; the later ones ask a shape for a plan with lifeAt and
 * sample Life values from it. A plan is sampled by share of the film through at(), from 0 to 1, or
 * by film seconds when a Life is built directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/data/tree/shape/GrowthFilm.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

TEST(GrowthFilm, DurationOfTheFilm) {
  struct Case {
    double g;
    double age;
    double seconds;
  } cases[] = {
      {0.0, 0, 3.8}, {0.2, 0, 3.8}, {0.26, 0, 2.8}, {0.32, 0, 1.8},
      {0.5, 0, 2.0785778940724517}, {1.0, 0, 3.0193380736098705}, {1.0, 1, 3.2193380736098707},
  };
  // Exact equality is intended: even a reordered sum in durationOf can change the last bit.
  // Between 0.2 and 0.32 the time falls evenly, 3.8 - 2 * 0.06 / 0.12 = 2.8 at 0.26, and at full
  // growth an age of 1 adds 0.2.
  for (const auto& c : cases) EXPECT_EQ(LifePlan::durationOf(c.g, c.age), c.seconds) << c.g << " " << c.age;
}

TEST(GrowthFilm, Curves) {
  EXPECT_EQ(youngOf(0.2), 1.0);
  EXPECT_NEAR(youngOf(0.26), 0.5, 1e-12);
  EXPECT_EQ(youngOf(0.32), 0.0);
  EXPECT_EQ(youngOf(0.9), 0.0);
  EXPECT_EQ(clockOf(0), 0.0);
  EXPECT_NEAR(clockOf(1), 2.4993, 1e-4);
  for (double x = 0; x <= 1; x += 0.0125) EXPECT_NEAR(growthOfClock(clockOf(x)), x, 1e-12) << x;
  // The loop leaves out 0 and 1 and tests the inverse only strictly between them.
  for (double x = 0.01; x < 1; x += 0.01) EXPECT_NEAR(pace(lifePaceAt(x)), x, 1e-12) << x;
  EXPECT_EQ(tanhOf(0), 0.0);
  EXPECT_NEAR(tanhOf(0.7), std::tanh(0.7), 1e-15);
  EXPECT_NEAR(tanhOf(-2), std::tanh(-2.0), 1e-15);
}

TEST(GrowthFilm, DisplayCurve) {
  EXPECT_EQ(shown(0), 0.0);
  EXPECT_EQ(shown(-1), 0.0);
  // The curve jumps at zero: nothing gives 0, but the tiniest growth already gives about 0.04.
  EXPECT_NEAR(shown(1e-12), 0.04, 1e-9);
  EXPECT_EQ(shown(0.0035), 0.0679343548393996);
  EXPECT_EQ(shown(0.07), 0.2052020262128193);
  EXPECT_NEAR(shown(0.2), 0.3551, 1e-4);
  EXPECT_EQ(shown(1), 1.0);
  // Continuous where its pieces meet, rising throughout.
  EXPECT_NEAR(shown(std::nextafter(0.07, 0.0)), shown(0.07), 1e-9);
  EXPECT_NEAR(shown(std::nextafter(0.2, 0.0)), shown(0.2), 1e-9);
  double previous = 0;
  for (double x = 0.0005; x <= 1; x += 0.0005) {
    EXPECT_GT(shown(x), previous) << x;
    previous = shown(x);
  }
  // The swell between 0.07/600 and 0.0035 stays at most 0.01.
  for (double x = 0.07 / 600; x < 0.0035; x *= 1.1) {
    // This is the logarithmic curve without the swell. At x = 0.07 the inner term is 11, so the
    // quotient is 1 and the curve meets shownYoungEnd().
    const double plain = (shownYoungEnd() - 0.04) * std::log(10 * x / 0.07 + 1) / std::log(11.0) + 0.04;
    EXPECT_LE(shown(x) - plain, 0.01 + 1e-15);
    EXPECT_GE(shown(x) - plain, 0.0);
  }
}

TEST(GrowthFilm, EndsExactlyAtTheStateAndStartsFromNothing) {
  const TreeShape& s = TreeShape::of(QStringLiteral("abc"));
  struct Case {
    double g;
    double age;
  } cases[] = {{0.03, 0}, {0.1, 0}, {0.25, 0}, {0.6, 0}, {1, 0}, {1, 0.35}, {1, 1}, {0.7, 0.2}};
  for (const auto& c : cases) {
    const auto plan = s.lifeAt(c.g, c.age);
    const Life end = plan->at(1);
    // Growth and age must match to the last bit, so that the film can hand over to the still tree
    // without a jump; the zoom is allowed rounding.
    EXPECT_EQ(end.g(), c.g);
    EXPECT_EQ(end.age(), c.age);
    EXPECT_EQ(plan->at(0).g(), 0.0);
    EXPECT_EQ(plan->at(0).age(), 0.0);
    EXPECT_NEAR(end.zoom(s, 0.8), zoom(s, c.g, 0.8, c.age), 1e-12);
    if (plan->end > 0) {
      EXPECT_NEAR(plan->growEnd, plan->duration - 0.2, 1e-12);
    }
    // Growth and age never run backwards within the film.
    double g = 0;
    double age = 0;
    for (int k = 0; k <= 100; ++k) {
      const Life life = plan->at(k / 100.0);
      EXPECT_GE(life.g(), g);
      EXPECT_GE(life.age(), age);
      g = life.g();
      age = life.age();
      for (const double v : {life.soil(), life.seedIn(), life.seed(), life.seedShown(), life.crack(), life.husk(),
                             life.pulled(), life.hook(), life.closed(), life.seedLeafSize(), life.seedLeaves(),
                             life.gone()}) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
      }
      for (std::size_t i = 0; i < s.leaves.size(); i += 7) {
        // Every seventh leaf is sampled to keep the loops short; sizes are checked from below,
        // flowers from above.
        EXPECT_GE(life.leaf(static_cast<int>(i)), 0.0);
        EXPECT_LE(life.flower(static_cast<int>(i)), 1.0);
      }
      EXPECT_LE(life.soon(2, 0.5), 1.0);
    }
  }
}

TEST(GrowthFilm, WithoutAgeNoElderLeafAppears) {
  const TreeShape& s = TreeShape::of(QStringLiteral("vamsu-begin"));
  const auto plan = s.lifeAt(0.9, 0);
  // A start equal to the duration means that the leaf does not begin within the film.
  for (const double start : plan->elderStart) EXPECT_EQ(start, plan->duration);
  const auto aged = s.lifeAt(1, 1);
  bool some = false;
  for (std::size_t i = 0; i < s.elder.size(); ++i) {
    EXPECT_LE(aged->elderStart[i], aged->duration);
    some = some || aged->elderStart[i] < aged->duration;
  }
  EXPECT_TRUE(some);
}

TEST(GrowthFilm, GrownTreesPlayWithoutHookOrWarp) {
  const TreeShape& s = TreeShape::of(QStringLiteral("tafelboom"));
  const auto plan = s.lifeAt(0.5, 0);
  EXPECT_EQ(plan->young, 0.0);
  for (double t = 0; t <= plan->duration; t += 0.01) {
    // With young at 0 the warp has to return its argument unchanged, not merely something close to
    // it.
    EXPECT_EQ(plan->warp(t), t);
    EXPECT_EQ(Life(*plan, t).hook(), 0.0);
  }
  // A young tree's warp is a rising bijection that the unwarp undoes.
  const auto young = s.lifeAt(0.12, 0);
  EXPECT_GT(young->young, 0.0);
  double previous = -1;
  for (double t = 0; t <= young->duration; t += 0.01) {
    const double w = young->warp(t);
    EXPECT_GE(w, previous);
    previous = w;
    EXPECT_NEAR(young->unwarp(w), t, 1e-9);
  }
}

TEST(GrowthFilm, PlanIsKeptForEqualArguments) {
  const TreeShape& s = TreeShape::of(QStringLiteral("a"));
  const auto plan = s.lifeAt(0.4, 0.1);
  EXPECT_EQ(s.lifeAt(0.4, 0.1), plan);
  // After this second request only the newer plan is asked for again, so the test does not require
  // the earlier one to be kept as well.
  const auto other = s.lifeAt(0.4, 0.2);
  EXPECT_NE(other, plan);
  EXPECT_EQ(s.lifeAt(0.4, 0.2), other);
}

TEST(GrowthFilm, YoungLeavesOpenOnlyAfterTheSeedLeavesAreHalfOpen) {
  const TreeShape& s = TreeShape::of(QStringLiteral("abc"));
  const auto plan = s.lifeAt(0.15, 0);
  // The bound below is only meant for plans with a young part, so the test stops here if 0.15 no
  // longer gives one.
  ASSERT_GT(plan->young, 0.0);
  const double floor = (plan->openFrom + plan->openTo) / 2;
  ASSERT_EQ(plan->leafStart.size(), s.leaves.size());
  for (const double start : plan->leafStart) EXPECT_GE(start, floor);
}

}  // namespace
}  // namespace vamsu::app::tree
