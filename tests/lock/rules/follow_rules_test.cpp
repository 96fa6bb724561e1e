/*
 * Follows a Lead, the description of a session running on another device, from its sources to the
 * decisions made on it. ZuveziRules::lead builds it from the app's loosely typed session map,
 * toJson and fromJson carry it as text, and follow and followTapLocked decide from it whether to
 * hold and whether to refuse a tap. The map reader mends or drops odd optional values, while
 * fromJson rejects the whole value when a field has the wrong type.
 */
#include <gtest/gtest.h>

#include <limits>

#include "tests/lock/rules/RulesTesting.h"
#include "lock/rules/Minutes.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

using namespace testing;

// The app's session map for a 25/5 session that started at t0.
Json sessionMap() {
  // The start is in milliseconds since 1970, the block and the pause in minutes.
  return Json{{"id", "s1"}, {"start", millisSince1970(t0)}, {"blok", 25}, {"pauze", 5}};
}

// The map is taken by value, so calls can be nested and the shared starting map stays unchanged.
Json with(Json map, const char* key, Json value) {
  map[key] = std::move(value);
  return map;
}

Json without(Json map, const char* key) {
  map.erase(key);
  return map;
}

// This is what sessionMap() must read as when the device name passed in is iPad. The stop, course
// and fixed flag stay unset.
Lead plainLead() {
  Lead lead;
  lead.device = "iPad";
  lead.id = "s1";
  lead.start = t0;
  lead.block = 25;
  lead.pause = 5;
  return lead;
}

TEST(LeadFromSessionMap, ReadsTheAppsMap) {
  const Lead base = plainLead();
  // Each expected lead is the plain one with the named change, wrapped in an optional so that the
  // same column can also hold nullopt.
  const auto expect = [&](auto change) {
    Lead l = base;
    change(l);
    return std::optional<Lead>(l);
  };
  // Only a missing or unusable id, start or block makes the result nullopt; other bad values fall
  // back. A missing or too short pause is derived from the block, 5 for 25 and 10 for 50. The
  // fixed flag is true when vast is true and slot is not false, and stays unset when vast is not a
  // boolean. Breaks without a length, without an end or not given as a list are dropped one by
  // one, so two of the five entries remain.
  const struct {
    const char* what;
    Json map;
    std::optional<Lead> expected;
  } cases[] = {
      {"plain", sessionMap(), base},
      {"endless block ignores the pause", with(sessionMap(), "blok", 0), expect([](Lead& l) { l.block = 0; l.pause = 0; })},
      {"fraction of a minute is an endless block", with(sessionMap(), "blok", 0.5),
       expect([](Lead& l) { l.block = 0; l.pause = 0; })},
      {"block cut to whole minutes", with(sessionMap(), "blok", 25.7), base},
      {"no pause takes the block's own", without(with(sessionMap(), "blok", 50), "pauze"),
       expect([](Lead& l) { l.block = 50; l.pause = 10; })},
      {"pause below a minute takes the block's own", with(sessionMap(), "pauze", 0.5), base},
      {"device from the map", with(sessionMap(), "toestel", "iPhone"), expect([](Lead& l) { l.device = "iPhone"; })},
      {"empty device name", with(sessionMap(), "toestel", ""), base},
      {"stop, course and name", with(with(with(sessionMap(), "stopOp", millisSince1970(at(60))), "vakId", "c9"), "vak", "Frans"),
       expect([](Lead& l) {
         l.stopAt = at(60);
         l.course = "c9";
         l.courseName = "Frans";
       })},
      {"empty course texts", with(with(sessionMap(), "vakId", ""), "vak", ""), base},
      {"fixed without lock flag", with(sessionMap(), "vast", true), expect([](Lead& l) { l.fixed = true; })},
      {"fixed but not locked", with(with(sessionMap(), "vast", true), "slot", false),
       expect([](Lead& l) { l.fixed = false; })},
      {"not fixed", with(with(sessionMap(), "vast", false), "slot", true), expect([](Lead& l) { l.fixed = false; })},
      {"fixed flag of another type", with(sessionMap(), "vast", 1), base},
      {"breaks", with(sessionMap(), "pauzes", Json::array({Json::array({millisSince1970(at(5)), millisSince1970(at(10))}),
                                                           Json::array({millisSince1970(at(12)), millisSince1970(at(12))}),
                                                           Json::array({millisSince1970(at(20))}), "x",
                                                           Json::array({millisSince1970(at(30)), millisSince1970(at(31))})})),
       expect([](Lead& l) { l.breaks = {{at(5), at(10)}, {at(30), at(31)}}; })},
      {"breaks not a list", with(sessionMap(), "pauzes", "x"), base},
      {"huge block", with(sessionMap(), "blok", 1e30), expect([](Lead& l) { l.block = minuteLimit; })},
      {"huge pause", with(sessionMap(), "pauze", 1e30), expect([](Lead& l) { l.pause = minuteLimit; })},
      {"no id", without(sessionMap(), "id"), std::nullopt},
      {"empty id", with(sessionMap(), "id", ""), std::nullopt},
      {"no start", without(sessionMap(), "start"), std::nullopt},
      {"start as text", with(sessionMap(), "start", "1700000000000"), std::nullopt},
      {"no block", without(sessionMap(), "blok"), std::nullopt},
      {"block not finite", with(sessionMap(), "blok", std::numeric_limits<double>::infinity()), std::nullopt},
      {"not a map", Json::array(), std::nullopt},
  };
  // The name passed in is a fallback, used when the map's toestel is missing or empty.
  for (const auto& c : cases) EXPECT_EQ(ZuveziRules::lead(c.map, "iPad"), c.expected) << c.what;
}

Lead fullLead() {
  Lead lead = plainLead();
  // The quarter second shows that fractions survive being written and read.
  lead.stopAt = atSeconds(3600.25);
  lead.breaks = {{at(5), at(10)}};
  lead.course = "c9";
  lead.courseName = "Frans";
  lead.fixed = true;
  return lead;
}

TEST(LeadJson, WritesSecondsSince2001InAFixedKeyOrder) {
  // The dumped text is compared, so the key order and the form of the numbers matter too. The
  // start is 1700000000 seconds since 1970, less the 978307200 seconds up to 2001, which gives
  // 721692800. Unset optional fields are left out, but an empty break list is still written.
  EXPECT_EQ(fullLead().toJson().dump(),
            R"({"device":"iPad","id":"s1","start":721692800.0,"block":25,"pause":5,"stopAt":721696400.25,)"
            R"("breaks":[{"from":721693100.0,"until":721693400.0}],"course":"c9","courseName":"Frans","fixed":true})");
  EXPECT_EQ(plainLead().toJson().dump(),
            R"({"device":"iPad","id":"s1","start":721692800.0,"block":25,"pause":5,"breaks":[]})");
}

TEST(LeadJson, ReadsBackWhatItWrites) {
  for (const Lead& lead : {plainLead(), fullLead()}) {
    EXPECT_EQ(Lead::fromJson(Json::parse(lead.toJson().dump())), lead);
  }
}

TEST(LeadJson, ReadsKeysInAnyOrderAndRejectsWrongValues) {
  // Unknown keys are ignored, a null stopAt reads as unset, and whole numbers are accepted where
  // toJson writes 721692800.0.
  const Json reversed = Json::parse(
      R"({"fixed":false,"breaks":[{"until":721693400,"from":721693100}],"pause":5,"block":25,"start":721692800,)"
      R"("id":"s1","device":"iPad","extra":1,"stopAt":null})");
  Lead expected = plainLead();
  // False is a stored answer and differs from unset, which is what plainLead() holds.
  expected.fixed = false;
  expected.breaks = {{at(5), at(10)}};
  EXPECT_EQ(Lead::fromJson(reversed), expected);

  // Each case spoils one key of a readable value, so that key alone causes the rejection. Unlike
  // the app's map, where 25.7 is cut to 25 and a bad break is skipped, 25.5 or one incomplete
  // break here rejects the whole lead.
  const Json good = plainLead().toJson();
  const struct {
    const char* what;
    Json json;
  } unreadable[] = {
      {"no breaks", without(good, "breaks")},
      {"no device", without(good, "device")},
      {"no pause", without(good, "pause")},
      {"block as text", with(good, "block", "25")},
      {"block with a fraction", with(good, "block", 25.5)},
      {"break without until", with(good, "breaks", Json::array({Json{{"from", 1.0}}}))},
      {"fixed as a number", with(good, "fixed", 1)},
      {"course as a number", with(good, "course", 9)},
      {"start as null", with(good, "start", nullptr)},
  };
  for (const auto& c : unreadable) EXPECT_EQ(Lead::fromJson(c.json), std::nullopt) << c.what;

  // Counts from a stored value are held to the rules' range.
  const auto huge = Lead::fromJson(with(good, "block", std::numeric_limits<std::uint64_t>::max()));
  // Stops the test before an empty optional is dereferenced.
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->block, minuteLimit);
}

TEST(Follow, HoldsALiveLeadAndTellsWhenThatChanges) {
  const auto lead = [](auto change) {
    Lead l = plainLead();
    change(l);
    return l;
  };
  const auto same = [](Lead&) {};
  // A default Follow is the expected answer whenever the lead is not live.
  const Follow notLive{};
  // The expected values are whether the lead is live, whether it holds now, and when that changes.
  // A lead starting in 4 minutes already holds, for 25 minutes from now: at(-4) + 1500 s is
  // at(21). A break from 5 to 15 shifts the block by its 10 minutes, so it ends at 35 instead of
  // 25. The stop and the 24 hour limit are exclusive, and a lead is no longer live at either
  // moment.
  const struct {
    const char* what;
    Lead lead;
    Date now;
    Follow expected;
  } cases[] = {
      {"starts in 4 minutes", lead(same), at(-4), {true, true, at(-4) + Seconds(1500)}},
      {"starts in 6 minutes", lead(same), at(-6), notLive},
      {"in a block", lead([](Lead& l) { l.stopAt = at(60); }), at(10), {true, true, at(25)}},
      {"stop before the block ends", lead([](Lead& l) { l.stopAt = at(20); }), at(10), {true, true, at(20)}},
      {"in a pause", lead(same), at(27), {true, false, at(30)}},
      {"on a break", lead([](Lead& l) { l.breaks = {{at(5), at(15)}}; }), at(10), {true, false, at(15)}},
      {"after a break", lead([](Lead& l) { l.breaks = {{at(5), at(15)}}; }), at(20), {true, true, at(35)}},
      {"endless block", lead([](Lead& l) { l.block = 0; l.pause = 0; }), at(10), {true, true, at(24 * 60)}},
      {"at its stop", lead([](Lead& l) { l.stopAt = at(60); }), at(60), notLive},
      {"after 24 hours", lead([](Lead& l) { l.block = 0; }), at(24 * 60), notLive},
  };
  for (const auto& c : cases) EXPECT_EQ(ZuveziRules::follow(c.lead, c.now), c.expected) << c.what;
}

TEST(FollowTapLocked, RefusesTapsWhileAFixedLeadCountsDown) {
  // Both values are optional so that a case can leave them unset; an unset fixed flag then acts
  // like false.
  const auto lead = [](std::optional<bool> fixed, std::optional<Date> stopAt) {
    Lead l = plainLead();
    l.fixed = fixed;
    l.stopAt = stopAt;
    return l;
  };
  // A refusal needs a fixed lead, a stop ahead and a first minute that has passed. The minutes
  // left are rounded up, so at 3570 s the remaining 30 s count as 1. A stop too far ahead to count
  // is held at the largest 64-bit value instead of overflowing.
  const struct {
    const char* what;
    Lead lead;
    Date now;
    std::optional<std::int64_t> minutes;
  } cases[] = {
      {"in its first minute", lead(true, at(60)), atSeconds(30), std::nullopt},
      {"10 minutes before its stop", lead(true, at(60)), at(50), 10},
      {"30 s before its stop", lead(true, at(60)), atSeconds(3570), 1},
      {"at its stop", lead(true, at(60)), at(60), std::nullopt},
      {"no stop", lead(true, std::nullopt), at(10), std::nullopt},
      {"not fixed", lead(false, at(60)), at(10), std::nullopt},
      {"fixed unknown", lead(std::nullopt, at(60)), at(10), std::nullopt},
      {"a stop absurdly far ahead", lead(true, dateFromSeconds(1e300)), at(10), std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(ZuveziRules::followTapLocked(c.lead, c.now), c.minutes) << c.what;
}

}  // namespace
}  // namespace vamsu::lock
