// The finished-session records a session leaves for the app side: one per
// local day, focus minutes only. The test zone is Europe/Amsterdam.
#include <gtest/gtest.h>

#include "tests/lock/core/CoreFixture.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

using testing::CoreFixture;
using testing::dateAt;
using testing::minutes;

// The tests run sessions through core.life.begin, close them with core.ending.finish or write a
// chosen span with core.ending.record, then inspect the list stored under keys::sessions. Planned
// block and pause are stored before begin, and breaks are saved after it, because both shape how
// much of the elapsed time counts as focus. The number finish returns is checked beside the stored
// records, so the total and the parts have to agree.
class SessionRecordTest : public CoreFixture {
 protected:
  // Dereferences each entry as a map without a check, so it may run only while the stored list
  // holds nothing but maps.
  std::vector<PrefMap> records() const {
    std::vector<PrefMap> out;
    for (const PrefValue& v : core.defaults.list(keys::sessions)) out.push_back(*v.get<PrefMap>());
    return out;
  }
  static std::int64_t minutesOf(const PrefMap& record) { return *record.at("minuten").get<std::int64_t>(); }
};

TEST_F(SessionRecordTest, ASessionAcrossMidnightGivesARecordPerDay) {
  const Date start = dateAt("2024-05-10T23:30:00+02:00");
  const Date end = dateAt("2024-05-11T00:45:00+02:00");
  core.life.begin(start, {.source = "app", .id = "S-1"});

  EXPECT_EQ(core.ending.finish(end, true, true), 75);

  const std::vector<PrefMap> list = records();
  ASSERT_EQ(list.size(), 2u);
  // Local midnight is 22:00 UTC. A split on the UTC day would come at 02:00 local time, after this
  // session has ended, and would leave a single record.
  const Date midnight = dateAt("2024-05-11T00:00:00+02:00");
  const auto expect = [](const PrefMap& record, Date from, Date to, std::int64_t count) {
    EXPECT_EQ(record.at("start"), PrefValue(millisSince1970(from)));
    EXPECT_EQ(record.at("eind"), PrefValue(millisSince1970(to)));
    EXPECT_EQ(record.at("minuten"), PrefValue(count));
    EXPECT_EQ(record.at("vak"), PrefValue("")) << "no course stored";
    EXPECT_EQ(record.at("vroeg"), PrefValue(true));
    EXPECT_EQ(record.at("sessie"), PrefValue("S-1"));
    EXPECT_EQ(record.at("bron"), PrefValue("app"));
    EXPECT_FALSE(record.contains("taak"));
    EXPECT_EQ(record.at("id").get<std::string>()->size(), 36u);
  };
  // The first part ends at the exact moment the second starts, so 30 and 45 add up to the 75 that
  // finish returned.
  expect(list[0], start, midnight, 30);
  expect(list[1], midnight, end, 45);
  EXPECT_NE(list[0].at("id"), list[1].at("id"));
}

TEST_F(SessionRecordTest, APartWithLessThanHalfAMinuteOfFocusGivesNoRecord) {
  const Date start = dateAt("2024-05-10T14:00:00+02:00");
  core.life.begin(start, {.source = "app"});
  // 20 seconds is a third of a minute and rounds to 0, which also keeps the list empty.
  EXPECT_EQ(core.ending.finish(start + Seconds(20), false, true), 0);
  EXPECT_TRUE(records().empty());

  core.life.begin(start, {.source = "app"});
  EXPECT_EQ(core.ending.finish(start + Seconds(30), false, true), 1) << "half a minute rounds up";
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(minutesOf(records()[0]), 1);
}

TEST_F(SessionRecordTest, OnlyBlockTimeIsFocus) {
  core.defaults.set(keys::planBlock, 25);
  core.defaults.set(keys::planPause, 5);
  const Date start = dateAt("2024-05-10T14:00:00+02:00");
  core.life.begin(start, {.locked = true, .source = "tik", .tapped = true, .task = IdAndName{"t1", "Lezen"}});

  // Minutes 0 to 25 are a block, 25 to 30 the pause and 30 to 40 the next block: 25 + 10 = 35.
  EXPECT_EQ(core.ending.finish(start + minutes(40), false, true), 35);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(minutesOf(records()[0]), 35);
  EXPECT_EQ(records()[0].at("taak"), PrefValue("t1"));
  EXPECT_EQ(records()[0].at("bron"), PrefValue("tik"));
}

TEST_F(SessionRecordTest, BreaksAreNotFocusAndTheCycleWaitsForThem) {
  core.defaults.set(keys::planBlock, 25);
  core.defaults.set(keys::planPause, 5);
  const Date start = dateAt("2024-05-10T14:00:00+02:00");
  core.life.begin(start, {.locked = true, .source = "tik", .tapped = true});
  core.running.saveBreaks({{start + minutes(10), start + minutes(20)}});
  // 50 minutes less a 10-minute break: 25 in the first block, the pause, 10 of the next.
  EXPECT_EQ(core.ending.finish(start + minutes(50), false, true), 35);
}

TEST_F(SessionRecordTest, ARecordOfAPartCountsFromTheSessionStart) {
  core.defaults.set(keys::planBlock, 25);
  core.defaults.set(keys::planPause, 5);
  const Date start = dateAt("2024-05-10T14:00:00+02:00");
  core.life.begin(start, {.locked = true, .source = "tik", .tapped = true});
  // 40 to 70 minutes in: from the middle of a pause to the middle of the third block.
  core.ending.record(start + minutes(40), start + minutes(70), false);
  // Counted from the session start, the second block runs from minute 30 to 55 and the third
  // begins at 60. The span holds 15 minutes of one and 10 of the other.
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(minutesOf(records()[0]), 25);

  core.ending.record(start + minutes(70), start + minutes(70), false);
  // An end before the start is treated like an empty span, with no negative minutes.
  core.ending.record(start + minutes(70), start + minutes(60), false);
  EXPECT_EQ(records().size(), 1u) << "an empty span records nothing";
}

TEST_F(SessionRecordTest, RecordsWaitingForTheAppStayAndAreAddedTo) {
  const Date start = dateAt("2024-05-10T14:00:00+02:00");
  const PrefMap waiting{{"id", PrefValue("R-0")}, {"minuten", PrefValue(3)}};
  core.defaults.set(keys::sessions, PrefList{PrefValue(waiting)});
  core.life.begin(start, {.source = "app"});
  core.ending.finish(start + minutes(10), false, true);
  ASSERT_EQ(records().size(), 2u);
  EXPECT_EQ(records()[0], waiting);

  // A list that is not made of dictionaries is not a list of records.
  core.defaults.set(keys::sessions, PrefList{PrefValue(waiting), PrefValue("R-1")});
  // One text entry makes the whole list unreadable, so finish starts a new list and the valid
  // waiting record goes too. Calling records() before finish would dereference that text as a map.
  core.life.begin(start, {.source = "app"});
  core.ending.finish(start + minutes(10), false, true);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(minutesOf(records()[0]), 10);
}

TEST_F(SessionRecordTest, NoSessionNoRecord) {
  // Without a running session the key is not created at all, not even with an empty list.
  core.ending.record(dateFromSeconds(1'700'000'000), dateFromSeconds(1'700'003'600), false);
  EXPECT_FALSE(core.defaults.exists(keys::sessions.name));
}

}  // namespace
}  // namespace vamsu::lock
