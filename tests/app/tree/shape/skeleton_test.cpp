#include <gtest/gtest.h>

#include <thread>

#include "tests/app/tree/shape/ShapeDump.h"
#include "app/data/tree/shape/TreeShape.h"

namespace vamsu::app::tree {
namespace {

TEST(TreeSkeleton, OneKeyGivesOneTreeOnEveryThread) {
  // No hidden state between builds: the same key built again, after other
  // keys, and on several threads at once gives the same shape bit for bit.
  const QString key = QStringLiteral("vamsu-begin");
  const std::string reference = testing::dumpShape(*TreeShape::buildAll({key}).front());
  const auto mixed = TreeShape::buildAll({QStringLiteral("abc"), key, QStringLiteral("")});
  EXPECT_EQ(testing::dumpShape(*mixed[1]), reference);

  std::vector<std::string> dumps(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < dumps.size(); ++i) {
    threads.emplace_back([&, i] { dumps[i] = testing::dumpShape(*TreeShape::buildAll({key}).front()); });
  }
  for (auto& t : threads) t.join();
  for (const auto& dump : dumps) EXPECT_EQ(dump, reference);
}

TEST(TreeSkeleton, EmptyKeyGrowsLikeAnyOther) {
  const auto shapes = TreeShape::buildAll({QString()});
  const TreeShape& s = *shapes.front();
  EXPECT_GE(s.limbCount, 4);
  EXPECT_FALSE(s.leaves.empty());
  // The nest sits on the tip limb picked by the (uncut) seed.
  std::vector<int> tipLimbs;
  for (std::size_t i = 0; i < s.branches.size(); ++i) {
    if (s.branches[i].depth == 1 && s.branches[i].at >= 1) tipLimbs.push_back(static_cast<int>(i));
  }
  ASSERT_EQ(tipLimbs.size(), 2u);
  EXPECT_EQ(s.nestFork, tipLimbs[2166136261 % 2]);
}

TEST(TreeSkeleton, NormalisedIntoAboutOneUnit) {
  for (const char* key : {"a", "abc", "tafelboom"}) {
    const auto shapes = TreeShape::buildAll({QString::fromUtf8(key)});
    const TreeShape& s = *shapes.front();
    double top = 0;
    double side = 0;
    for (const Branch& b : s.branches) {
      for (const Point p : {b.to, b.pointAt(0.5)}) {
        top = std::max(top, p.y);
        side = std::max(side, std::fabs(p.x));
      }
    }
    EXPECT_LE(top, 1.0) << key;
    EXPECT_LE(side, 0.5) << key;
    EXPECT_GT(std::max(top, 2 * side), 0.75) << key;
    EXPECT_EQ(s.stemLength(), s.branches[0].chord());
    EXPECT_EQ(s.branches[0].from, (Point{0, 0}));
  }
}

}  // namespace
}  // namespace vamsu::app::tree
