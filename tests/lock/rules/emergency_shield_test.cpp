/*
 * Checks two separate rules: emergency, which counts emergency stops per touchpoint and names the
 * one to deactivate, and mergeShield, which adds new tokens to a shield set up to a limit of
 * fifty. Both are tested on their returned values, with tokens built so that their text order is
 * easy to predict.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_set>

#include "tests/lock/rules/RulesTesting.h"

namespace vamsu::lock {
namespace {

TEST(Emergency, TheThirdStopOfATouchpointDeactivatesIt) {
  using Counts = ZuveziRules::EmergencyCounts;
  // The target is named from a count of 3 on, so 7 going to 8 still names it. Parent mode and a
  // missing target leave the counts as they were.
  const struct {
    const char* what;
    std::optional<std::string> target;
    Counts counts;
    bool parent;
    ZuveziRules::Emergency expected;
  } cases[] = {
      {"first", "p", {{"q", 5}}, false, {{{"p", 1}, {"q", 5}}, std::nullopt}},
      {"second", "p", {{"p", 1}}, false, {{{"p", 2}}, std::nullopt}},
      {"third", "p", {{"p", 2}}, false, {{{"p", 3}}, "p"}},
      {"later", "p", {{"p", 7}}, false, {{{"p", 8}}, "p"}},
      {"parent mode", "p", {{"p", 2}}, true, {{{"p", 2}}, std::nullopt}},
      {"no touchpoint", std::nullopt, {{"p", 2}}, false, {{{"p", 2}}, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(ZuveziRules::emergency(c.target, c.counts, c.parent), c.expected) << c.what;
}

// Starting at 100 keeps the numbers at three digits, so text order equals number order for the
// ranges used here.
std::set<std::string> tokens(int from, int count) {
  std::set<std::string> set;
  for (int i = from; i < from + count; ++i) set.insert("t" + std::to_string(100 + i));
  return set;
}

TEST(MergeShield, GrowsTheCurrentSetToFiftyAtMost) {
  // t100 to t148 leave room for one token, and t150 comes first among the new ones.
  const auto current = tokens(0, 49);
  const auto merged = mergeShield(current, {"t199", "t150", "t170"});
  EXPECT_EQ(merged.size(), 50u);
  EXPECT_TRUE(merged.contains("t150")) << "the new tokens are taken in the order of their text";

  EXPECT_EQ(mergeShield(current, {"t100", "t101", "t160"}).size(), 50u) << "present tokens take no room";
  EXPECT_EQ(mergeShield(tokens(0, 10), tokens(5, 10)), tokens(0, 15));
  EXPECT_EQ(mergeShield(tokens(0, 50), tokens(50, 3)), tokens(0, 50));
  // A current set already above fifty is kept whole, not cut back.
  EXPECT_EQ(mergeShield(tokens(0, 60), tokens(70, 3)), tokens(0, 60));
}

TEST(MergeShield, KeepsTheSameTokensWhateverOrderTheSetWalksIn) {
  std::unordered_set<std::string> current;
  for (const auto& t : tokens(0, 45)) current.insert(t);
  std::unordered_set<std::string> incoming;
  // The large bucket count and reversed insertion are there to make this set walk in another order
  // than incoming.
  std::unordered_set<std::string> reordered(1024);
  const auto fresh = tokens(200, 40);
  for (const auto& t : fresh) incoming.insert(t);
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) reordered.insert(*it);

  const auto merged = mergeShield(current, incoming);
  EXPECT_EQ(merged, mergeShield(current, reordered));
  // 45 present tokens leave five places, which go to t300 to t304.
  for (const auto& t : tokens(200, 5)) EXPECT_TRUE(merged.contains(t)) << t;
  EXPECT_EQ(merged.size(), 50u);
}

}  // namespace
}  // namespace vamsu::lock
