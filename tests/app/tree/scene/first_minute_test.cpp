/*
 * Checks how the first minute of a tree turns clock seconds into a stage, a seed height and a
 * share of the reveal. A still minute jumps between fixed stages, while a moving one passes its
 * seconds on, clamped to 0 to 60. The reveal test feeds such stages to a real shape.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/data/tree/scene/FirstMinuteFilm.h"
#include "app/data/tree/shape/TreeShape.h"

using namespace vamsu::app;
using namespace vamsu::app::tree;

TEST(FirstMinute, StillMinuteShowsFourStagesThenSixty) {
  const std::pair<double, double> cases[] = {{-5, 2.4}, {0, 2.4}, {14.9, 2.4}, {15, 18}, {29, 18}, {30, 31},
                                             {40, 31}, {45, 47}, {59.99, 47}, {60, 60}, {300, 60}};
  for (auto [seconds, stage] : cases) EXPECT_EQ(firstMinuteStage(true, seconds), stage) << seconds;
}

TEST(FirstMinute, MovingMinuteShowsItsSeconds) {
  EXPECT_EQ(firstMinuteStage(false, -1), 0);
  EXPECT_EQ(firstMinuteStage(false, 12.5), 12.5);
  EXPECT_EQ(firstMinuteStage(false, 60), 60);
  EXPECT_EQ(firstMinuteStage(false, 75), 60);
  // A comparison with NaN is false, so the result hangs on how the clamp is written; NaN has to
  // come out as NaN, not as 0 or 60.
  EXPECT_TRUE(std::isnan(firstMinuteStage(false, std::nan(""))));
}

TEST(FirstMinute, SeedFalls) {
  EXPECT_EQ(firstMinuteFall(0), 1);
  // Half of the 2.4 s has passed, and the expected height is (1 - 0.5) squared.
  EXPECT_DOUBLE_EQ(firstMinuteFall(1.2), 0.25);
  EXPECT_EQ(firstMinuteFall(2.4), 0);
  EXPECT_EQ(firstMinuteFall(30), 0);
}

TEST(FirstMinute, RevealRunsUpToOneAtSixty) {
  const TreeShape& shape = TreeShape::of("vak-1");
  TreeState after;
  after.growth = 0.0105;
  for (double stage : {60.0, 61.0, 1000.0}) EXPECT_EQ(firstReveal(shape, after, stage), 1) << stage;
  double last = -1;
  for (double stage = 0; stage < 60; stage += 0.5) {
    const double p = firstReveal(shape, after, stage);
    EXPECT_GE(p, last) << stage;
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
    last = p;
  }
  // The seed waits in the air for the first 2.4 s at half a film second.
  EXPECT_EQ(firstReveal(shape, after, 0), firstReveal(shape, after, 2.4));
  EXPECT_LT(firstReveal(shape, after, 59.5), 1);
}

TEST(FirstMinute, SecondsNeverRunMoreThanOneAndAHalfAheadNorPastSixty) {
  FirstMinute moving;
  moving.moving = true;
  FirstMinute paused;
  struct Case {
    std::optional<FirstMinute> first;
    bool moves;
    double base, at, now, want;
  };
  // The cases add now - at, held within 0 to 1.5, to base and clamp the sum to 0 to 60: 10 +
  // min(4, 1.5) = 11.5, 59.5 + 1.5 = 61 becomes 60, and -3 + 1 = -2 becomes 0. Without motion the
  // base stands.
  const Case cases[] = {
      {std::nullopt, true, 10, 0, 1, 0},
      {moving, true, 10, 5, 5.5, 10.5},
      {moving, true, 10, 5, 9, 11.5},
      {moving, true, 10, 5, 4, 10},
      {moving, false, 10, 5, 9, 10},
      {paused, true, 10, 5, 9, 10},
      {moving, true, 59.5, 0, 3, 60},
      {moving, true, -3, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(firstSecondsOf(c.first, c.moves, c.base, c.at, c.now), c.want) << c.base << " " << c.now;
  }
}
