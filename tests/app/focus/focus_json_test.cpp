/*
 * Pins down how a FocusSession is written to JSON and read back, including what happens to
 * malformed input. The tests derive their records from one valid base record by setting or erasing
 * a key, so a failure points at that key. Reading has three outcomes: no session when the id,
 * start or block is unusable, a fallback for many other bad values, and a FocusJsonError for a
 * device or source of the wrong type or a moment out of range. A new key has to be placed in one
 * of these groups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/app/focus/LocalTimes.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/focusmodel/FocusSession.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

// The pause of 10 is also what the rules give for a block of 50, so a case that must tell a stored
// pause from a derived one needs another block length or pause.
Json base() { return Json{{"id", "s1"}, {"start", 1'700'000'000'000}, {"blok", 50}, {"pauze", 10}}; }

// The map comes in by value, so the caller's record stays as it was and calls can be nested to
// change several keys.
Json with(Json map, const char* key, Json value) {
  map[key] = std::move(value);
  return map;
}

Json without(Json map, const char* key) {
  map.erase(key);
  return map;
}

// Comparing the dumped text also fixes the key order, which a comparison of Json values might not
// show. Unset task fields and deelStart are written as null, while stopOp, vast and pauzes stay
// away until they have a value.
TEST(FocusJson, WritesTheKeysInOrderAndOnlyWhatIsSet) {
  FocusSession s;
  s.id = QStringLiteral("app-1");
  // Moments hold microseconds and the record holds milliseconds, so the trailing 456 is dropped
  // and 1700000000123 is written.
  s.start = momentOfMicros(1'700'000'000'123'456);
  s.block = 50;
  s.pause = 10;
  s.courseId = QStringLiteral("c1");
  s.courseName = QStringLiteral("Wiskunde");
  s.slot = true;
  s.lastTap = s.start;  // lock-only fields stay out of the record
  EXPECT_EQ(s.toJson().dump(),
            R"({"id":"app-1","start":1700000000123,"blok":50,"pauze":10,"toestel":"mac","bron":"app",)"
            R"("vakId":"c1","vak":"Wiskunde","taakId":null,"taak":null,"deelStart":null,"slot":true})");

  s.stopAt = momentOfMicros(1'700'003'600'000'999);
  s.fixed = false;
  // -1500 microseconds is -1.5 milliseconds. Flooring gives -2 where plain integer division would
  // give -1; in the same way the break start of -2000001 becomes -2001.
  s.partStart = momentOfMicros(-1'500);
  s.breaks = {{momentOfMicros(-2'000'001), momentOfMicros(-1'000'000)}};
  const Json j = s.toJson();
  EXPECT_EQ(j["stopOp"], 1'700'003'600'000);
  EXPECT_EQ(j["vast"], false);
  EXPECT_EQ(j["deelStart"], -2) << "floored, also before 1970";
  EXPECT_EQ(j["pauzes"].dump(), "[[-2001,-1000]]");
  EXPECT_EQ(j.back(), j["pauzes"]) << "the breaks come last";
}

TEST(FocusJson, ReadsBackWhatItWrote) {
  FocusSession s;
  s.id = QStringLiteral("tik-1");
  // The moments here are whole milliseconds, because finer parts are lost in writing and the
  // equality below would fail.
  s.start = momentOfMicros(1'700'000'000'123'000);
  s.block = 25;
  s.pause = 5;
  s.device = QStringLiteral("iphone");
  s.source = QStringLiteral("tik");
  s.taskId = QStringLiteral("t1");
  s.taskName = QStringLiteral("Hoofdstuk 3");
  s.partStart = momentOfMicros(1'700'000'100'000'000);
  s.slot = true;
  s.stopAt = momentOfMicros(1'700'003'600'000'000);
  s.fixed = false;
  s.breaks = {{momentOfMicros(1'700'000'200'000'000), momentOfMicros(1'700'000'260'000'000)}};
  EXPECT_EQ(FocusSession::fromJson(s.toJson()), s);
  // Ownership is not taken from the record: the second argument decides it.
  const auto mirrored = FocusSession::fromJson(s.toJson(), false);
  ASSERT_TRUE(mirrored);
  EXPECT_FALSE(mirrored->mine);
}

// These three keys have no fallback. A NaN block is refused too, while an infinite one is clamped
// in the next test.
TEST(FocusJson, RefusesRecordsWithoutAUsableIdStartOrBlock) {
  const Json cases[] = {
      Json::array(),
      without(base(), "id"),
      with(base(), "id", ""),
      with(base(), "id", 7),
      without(base(), "start"),
      with(base(), "start", "1700000000000"),
      with(base(), "start", nullptr),
      without(base(), "blok"),
      with(base(), "blok", "50"),
      with(base(), "blok", true),
      with(base(), "blok", std::nan("")),
  };
  for (const Json& c : cases) EXPECT_EQ(FocusSession::fromJson(c), std::nullopt) << c.dump();
}

// A missing, negative or non-numeric pause falls back to the one that belongs to the block, so a
// block of 25 gives 5. Fractions are cut off (50.9 becomes 50, 12.7 becomes 12) and huge numbers
// stop at kFocusMinutesLimit. A block of zero or less becomes 0 and forces the pause to 0, even
// though the record says 10.
TEST(FocusJson, ReadsBlocksPausesAndMomentsDefensively) {
  struct Case {
    Json map;
    std::int64_t block;
    std::int64_t pause;
  } cases[] = {
      {without(base(), "pauze"), 50, 10},
      {with(without(base(), "pauze"), "blok", 25), 25, 5},
      {with(base(), "blok", 0), 0, 0},
      {with(base(), "blok", -30), 0, 0},
      {with(base(), "blok", 50.9), 50, 10},
      {with(base(), "blok", 1e300), kFocusMinutesLimit, 10},
      {with(base(), "blok", std::numeric_limits<std::uint64_t>::max()), kFocusMinutesLimit, 10},
      {with(base(), "blok", -std::numeric_limits<double>::infinity()), 0, 0},
      {with(base(), "pauze", -4), 50, 10},
      {with(base(), "pauze", "x"), 50, 10},
      {with(base(), "pauze", std::nan("")), 50, 10},
      {with(base(), "pauze", 1e18), 50, kFocusMinutesLimit},
      {with(base(), "pauze", 12.7), 50, 12},
  };
  for (const auto& c : cases) {
    const auto s = FocusSession::fromJson(c.map);
    ASSERT_TRUE(s) << c.map.dump();
    EXPECT_EQ(s->block, c.block) << c.map.dump();
    EXPECT_EQ(s->pause, c.pause) << c.map.dump();
  }

  // Fractional milliseconds round to the nearest whole one, with halves away from zero: 1.5
  // becomes 2 and -1.5 becomes -2. The last value is the largest accepted, and in microseconds it
  // still fits in 64 bits.
  struct Millis {
    Json value;
    std::int64_t micros;
  } millis[] = {{1.5, 2000}, {-1.5, -2000}, {2.4999, 2000}, {-0.4, 0}, {8'640'000'000'000'000, 8'640'000'000'000'000'000}};
  for (const auto& c : millis) {
    EXPECT_EQ(FocusSession::fromJson(with(base(), "start", c.value))->start, momentOfMicros(c.micros)) << c.value.dump();
  }
}

TEST(FocusJson, ReadsTextsFlagsAndBreaks) {
  Json map = base();
  map["vakId"] = "";
  map["vak"] = 12;
  map["taakId"] = "t1";
  map["slot"] = "true";
  map["deelStart"] = "gisteren";
  map["stopOp"] = 1'700'003'600'000.4;
  // Only [0,60000] survives. The others run backwards, have three elements, are no list, shrink to
  // nothing once 0.2 and 0.4 both round to 0, or end out of range. A bad break is dropped without
  // costing the session.
  map["pauzes"] = Json::parse(R"([[60000,0],[1,2,3],"x",[0,60000],[0.2,0.4],[5,1e300]])");
  map["onbekend"] = 1;
  const auto s = FocusSession::fromJson(map);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->device, QString("mac"));
  EXPECT_EQ(s->source, QString("app"));
  EXPECT_EQ(s->courseId, std::nullopt);
  EXPECT_EQ(s->courseName, std::nullopt);
  EXPECT_EQ(s->taskId, QString("t1"));
  EXPECT_FALSE(s->slot);
  EXPECT_EQ(s->partStart, std::nullopt);
  EXPECT_EQ(s->stopAt, momentOfMicros(1'700'003'600'000'000));
  EXPECT_TRUE(s->fixed) << "a missing \"vast\" keeps the countdown fixed";
  EXPECT_EQ(s->breaks, (std::vector<FocusBreak>{{momentOfMicros(0), momentOfMicros(60'000'000)}}));

  // Nothing but a real false loosens the countdown; 0, null and the text "false" leave it fixed.
  struct Flag {
    Json vast;
    bool fixed;
  } flags[] = {{false, false}, {true, true}, {0, true}, {nullptr, true}, {"false", true}};
  for (const auto& c : flags) EXPECT_EQ(FocusSession::fromJson(with(base(), "vast", c.vast))->fixed, c.fixed);
  EXPECT_TRUE(FocusSession::fromJson(with(base(), "slot", true))->slot);
  EXPECT_EQ(FocusSession::fromJson(with(base(), "toestel", "iphone"))->device, QString("iphone"));
  EXPECT_EQ(FocusSession::fromJson(with(base(), "bron", nullptr))->source, QString("app"));
  EXPECT_TRUE(FocusBreak::listFrom(Json("x")).empty());
}

// The first start is one millisecond past the limit accepted above. Optional moments throw as well
// when they are numbers out of range, whereas the text in deelStart earlier simply counted as
// unset.
TEST(FocusJson, UnreadableRecordsReachTheCaller) {
  const Json cases[] = {
      with(base(), "toestel", 5),
      with(base(), "bron", Json::array()),
      with(base(), "start", 8'640'000'000'000'001),
      with(base(), "start", 1e300),
      with(base(), "start", std::numeric_limits<double>::infinity()),
      with(base(), "stopOp", -1e17),
      with(base(), "deelStart", std::numeric_limits<std::uint64_t>::max()),
  };
  for (const Json& c : cases) EXPECT_THROW(FocusSession::fromJson(c), FocusJsonError) << c.dump();
}

}  // namespace
}  // namespace vamsu::app
