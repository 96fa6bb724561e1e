#include <gtest/gtest.h>

#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

TEST(TreeFill, FillOfAnExtentHasSoftKneesBetweenOneAndFour) {
  struct Case {
    double halfWidth;
    double height;
    double fill;
  } cases[] = {
      {0.5, 0.94, 1.0375},      // w = 1 lies in the lower knee
      {0.05, 0.1, 4.0},         // w = 9.4 is capped
      {0.5, 0.94 / 0.85, 1.0},  // w = 0.85 and below: exactly 1
      {1.0, 1.0, 1.0},
      {0.5 / 1.15, 0.01, 1.15}, // the knee ends at 1.15
      {0.5 / 4.3, 0.01, 4.0},   // and starts capping at 4.3
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(fillOf(c.halfWidth, c.height), c.fill, 1e-12) << c.halfWidth << " " << c.height;
  }
  EXPECT_EQ(fillOf(0.5, 0.94 / 0.8), 1.0);
  EXPECT_EQ(fillOf(0.05, 0.1), 4.0);
  // Continuous through the upper knee.
  EXPECT_NEAR(fillOf(0.5 / 3.7, 0.01), 3.7, 1e-12);
  EXPECT_NEAR(fillOf(0.5 / 4.2999, 0.01), 4.0, 1e-8);
}

TEST(TreeFill, MonotoneInterpolation) {
  const std::vector<Point> flatStart{{0, 0.5}, {2.4, 0.5}, {3, 1.5}, {4, 1.7}};
  for (double x = 0; x <= 2.4; x += 0.05) EXPECT_EQ(monotone(flatStart, x), 0.5) << x;
  EXPECT_EQ(monotone(flatStart, -1), 0.5);
  EXPECT_EQ(monotone(flatStart, 9), 1.7);
  EXPECT_EQ(monotone(flatStart, 3), 1.5);
  // Monotone between points with monotone values, also with steep changes.
  const std::vector<Point> rising{{0, 1}, {0.05, 1.01}, {0.1, 1.5}, {0.5, 1.52}, {1, 2.5}};
  double previous = 0;
  for (double x = 0; x <= 1; x += 0.001) {
    const double y = monotone(rising, x);
    EXPECT_GE(y, previous) << x;
    previous = y;
  }
}

TEST(TreeFill, MeasuresStayInTheirBox) {
  for (const char* key : {"a", "abc", "", "vamsu-begin", "tafelboom"}) {
    const TreeShape& s = TreeShape::of(QString::fromUtf8(key));
    for (double g = 0; g <= 1.0001; g += 0.05) {
      for (const double age : {0.0, 0.5, 1.0}) {
        for (const bool film : {false, true}) {
          const Measure m = s.measure(g, age, film, film ? std::optional<double>(1.0) : std::nullopt);
          EXPECT_GE(m.height, 0.02);
          EXPECT_LE(m.height, 1.0);
          EXPECT_GE(m.halfWidth, 0.02);
          EXPECT_LE(m.halfWidth, 0.5);
          EXPECT_GE(m.area, 0.0);
        }
      }
    }
    // An empty plot measures its floor.
    const Measure plot = s.measure(0);
    EXPECT_EQ(plot.height, 0.02);
    EXPECT_EQ(plot.area, 0.0);
  }
}

TEST(TreeFill, AgeCurveStartsAtTheYoungFillAndIsRebuiltOnlyForANewGrowth) {
  const TreeShape& s = TreeShape::of(QStringLiteral("abc"));
  for (const double g : {0.4, 1.0}) {
    const double young = s.fillAt(g, 0);
    EXPECT_NEAR(s.fillAt(g, 1e-6), young, 1e-4 * young) << g;
    EXPECT_GT(s.fillAt(g, 0.8), 0.0);
  }
  // Asking an age at another growth and coming back gives the same values.
  const double before = s.fillAt(1.0, 0.6);
  s.fillAt(0.4, 0.6);
  EXPECT_EQ(s.fillAt(1.0, 0.6), before);
}

TEST(TreeFill, ZoomIsTheFillToAPower) {
  const TreeShape& s = TreeShape::of(QStringLiteral("tafelboom"));
  EXPECT_EQ(zoom(s, 0.3, 0, 0), 1.0);
  EXPECT_EQ(zoom(s, 0.3, 1, 0), s.fillAt(0.3, 0));
  EXPECT_NEAR(zoom(s, 0.3, 0.55, 0), std::pow(s.fillAt(0.3, 0), 0.55), 1e-15);
}

}  // namespace
}  // namespace vamsu::app::tree
