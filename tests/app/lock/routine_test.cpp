/*
 * Covers how routines and the routine lock are read, written and compared. Reading is strict about
 * the times, since a wrong begin or end makes the whole map unreadable, but lenient about days,
 * where bad entries are left out. The constructor clamps instead of refusing, and what toMap()
 * writes can be read back as an equal routine.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/data/routines/Routine.h"
#include "app/data/routines/RoutineLock.h"

namespace vamsu::app {
namespace {

std::optional<Routine> read(const char* json) { return Routine::fromMap(Json::parse(json)); }

TEST(RoutineTest, ReadsTheLockStatesRoutineMaps) {
  const auto office = read(R"({"begin": 540.0, "einde": 1020, "dagen": [1, 2], "aan": true})");
  ASSERT_TRUE(office);
  EXPECT_EQ(office->begin(), 9 * 60);
  EXPECT_EQ(office->end(), 17 * 60);
  EXPECT_EQ(office->days(), (std::set<int>{1, 2}));
  EXPECT_TRUE(office->on());

  // 0 and 8 lie outside 1 to 7, the repeated 3 collapses in the set, the text is skipped and 2.9
  // is cut to 2.
  EXPECT_EQ(read(R"({"begin": 60, "einde": 90, "dagen": [0, 8, 3, 3, "x", 2.9]})")->days(), (std::set<int>{2, 3}));
  EXPECT_EQ(read(R"({"begin": 60, "einde": 90, "dagen": [1e300, -1e300, 7.99, -0.5]})")->days(), std::set<int>{7});
  EXPECT_TRUE(read(R"({"begin": 60, "einde": 90, "dagen": 3})")->days().empty()) << "still read, without days";
  EXPECT_FALSE(read(R"({"begin": 60, "einde": 90, "aan": 1})")->on());

  // With "totTik" true the end is not looked at, so its wrong kind does no harm.
  const auto untilTouch = read(R"({"begin": 1320, "totTik": true, "einde": "x", "dagen": [7]})");
  ASSERT_TRUE(untilTouch);
  EXPECT_EQ(untilTouch->end(), std::nullopt);
  // Zero is midnight, a real end, and has to stay apart from none.
  EXPECT_EQ(read(R"({"begin": 1320, "totTik": false, "einde": 0})")->end(), 0);

  // Minutes must be whole and from 0 to 1439, so 540.5 and 1440 fail. The text "true" does not
  // count as true, which leaves that map without an end.
  for (const char* bad : {R"({"begin": 540.5, "einde": 600})", R"({"begin": 1440, "einde": 600})",
                          R"({"begin": -1, "einde": 600})", R"({"einde": 600})", R"({"begin": "540", "einde": 600})",
                          R"({"begin": 540})", R"({"begin": 540, "totTik": "true"})", R"({"begin": 540, "einde": 1e300})",
                          R"({"begin": 1e300, "totTik": true})", R"({"begin": 18446744073709551615, "totTik": true})",
                          "[]", "null"}) {
    EXPECT_EQ(read(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(Routine::fromMap(Json::object({{"begin", std::numeric_limits<double>::quiet_NaN()}, {"totTik", true}})),
            std::nullopt);
}

TEST(RoutineTest, ListKeepsTheFirstFiveThatCanBeRead) {
  // Two unreadable entries come first and take no place: of the begins 0 to 6 that follow, 0 to 4
  // are kept.
  Json list = Json::array({Json("x"), Json::object({{"begin", 5000}, {"einde", 1}})});
  for (int i = 0; i < 7; ++i) list.push_back({{"begin", i}, {"einde", 600}, {"dagen", {1}}, {"aan", true}});
  const auto routines = Routine::listFrom(list);
  ASSERT_EQ(routines.size(), 5u);
  EXPECT_EQ(routines.front().begin(), 0);
  EXPECT_EQ(routines.back().begin(), 4);
  EXPECT_TRUE(Routine::listFrom(Json::object()).empty());
}

TEST(RoutineTest, WrittenAsTheLockCoreTakesIt) {
  EXPECT_EQ(Routine(1320, {7, 1, 3}, std::nullopt, true).toMap().dump(),
            R"({"begin":1320,"totTik":true,"dagen":[1,3,7],"aan":true})");
  EXPECT_EQ(Routine(540, {2}, 1020, false).toMap().dump(), R"({"begin":540,"einde":1020,"dagen":[2],"aan":false})");
  const Routine r(540, {5, 1}, 0, true);
  EXPECT_EQ(Routine::fromMap(r.toMap()), r);
}

TEST(RoutineTest, ConstructionHoldsItsRangesAndEqualityIgnoresDayOrder) {
  // -5 becomes 0 and 2000 becomes 1439, the last minute of the day; days 0 and 9 are dropped.
  const Routine r(-5, {0, 1, 9, 1}, 2000);
  EXPECT_EQ(r.begin(), 0);
  EXPECT_EQ(r.end(), 1439);
  EXPECT_EQ(r.days(), std::set<int>{1});
  EXPECT_TRUE(r.on());
  EXPECT_EQ(Routine(60, {3, 1}, 90), Routine(60, {1, 3}, 90));
  EXPECT_NE(Routine(60, {1}, 90), Routine(60, {1}, std::nullopt));
  EXPECT_NE(Routine(60, {1}, 90), Routine(60, {1}, 90, false));
  EXPECT_NE(Routine(60, {1}, 90), Routine(60, {1, 2}, 90));
}

TEST(RoutineLockTest, EqualToTheMillisecond) {
  const Moment since = momentOfMicros(1'000'000);
  // Both ends fall in millisecond 5000, and 5'001'000 microseconds is the next one. The start is
  // compared more finely: one microsecond makes a difference below.
  EXPECT_EQ((RoutineLock{since, momentOfMicros(5'000'100)}), (RoutineLock{since, momentOfMicros(5'000'900)}));
  EXPECT_NE((RoutineLock{since, momentOfMicros(5'000'100)}), (RoutineLock{since, momentOfMicros(5'001'000)}));
  EXPECT_NE((RoutineLock{since, std::nullopt}), (RoutineLock{since, momentOfMicros(0)}));
  EXPECT_EQ((RoutineLock{since, std::nullopt}), (RoutineLock{since, std::nullopt}));
  EXPECT_NE((RoutineLock{since, std::nullopt}), (RoutineLock{momentOfMicros(1'000'001), std::nullopt}));
}

}  // namespace
}  // namespace vamsu::app
