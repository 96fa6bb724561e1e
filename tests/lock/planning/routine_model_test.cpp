/*
 * Checks the rules of routines, weekly windows in which a lock holds, and the conversion of local
 * clock readings to moments that they rest on. Routines are built directly or read from their
 * stored form through read, then asked through lockAt whether a lock holds at a given second and
 * from when until when. Time and zone are passed in with each question, so the results depend
 * neither on the machine's clock nor on its own zone. The expected moments are worked out around
 * the nights the clocks change, where a local reading can occur twice or not at all.
 */
#include <QTimeZone>

#include <gtest/gtest.h>

#include "lock/rules/Calendar.h"
#include "lock/rules/Routine.h"
#include "lock/rules/WallClock.h"

namespace vamsu::lock {
namespace {

const QTimeZone amsterdam("Europe/Amsterdam");
const QTimeZone newYork("America/New_York");

// Begin and end are minutes since local midnight, so 480 is 08:00. Without an end the routine
// holds until a tap. Days run from 1 for Monday to 7 for Sunday.
Routine daily(std::int64_t begin, std::optional<std::int64_t> end) {
  return Routine(begin, end, {1, 2, 3, 4, 5, 6, 7}, true);
}

PrefMap entry(std::initializer_list<std::pair<const std::string, PrefValue>> fields) { return PrefMap(fields); }

std::optional<Routine> read(PrefMap map) {
  // fromStored takes a pointer, so the value needs a name that lives through the call.
  const PrefValue value(std::move(map));
  return Routine::fromStored(&value);
}

std::int64_t at(const char* iso) {
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
  // that has to give one.
  EXPECT_TRUE(t.isValid()) << iso;
  return t.toSecsSinceEpoch();
}

std::optional<RoutineLock> lockAt(const std::vector<Routine>& routines, std::int64_t now, const QTimeZone& zone,
                                  std::optional<std::int64_t> paused = std::nullopt,
                                  std::optional<std::vector<Routine>> pausedFor = std::nullopt) {
  const std::optional<Date> pause =
      paused ? std::optional(dateFromSeconds(static_cast<double>(*paused))) : std::nullopt;
  // The fifth argument is fixed to true here; the last check on joined windows passes false to
  // show that no lock holds then.
  return Routine::lock(routines, std::nullopt, pause, pausedFor, true, dateFromSeconds(static_cast<double>(now)),
                       Calendar(zone));
}

TEST(RoutineModel, LengthAndDaysDecideAcceptance) {
  // {"begin":1430,"einde":5,...} runs past midnight for 15 minutes.
  const auto fifteen = read(entry({{"begin", 1430}, {"einde", 5}, {"dagen", PrefList{2}}, {"aan", true}}));
  ASSERT_TRUE(fifteen);
  EXPECT_EQ(fifteen->length(), 15);
  // An end before the begin falls on the next day, so 1430 to 4 is 10 + 4 = 14 minutes, one short
  // of the least length. A list may hold five routines, and one that is off has to meet the same
  // rules as one that is on.
  struct Case {
    const char* what;
    std::vector<Routine> next;
    bool accepted;
  } cases[] = {
      {"15 minutes over midnight", {Routine(1430, 5, {2}, true)}, true},
      {"14 minutes", {Routine(1430, 4, {2}, true)}, false},
      {"end equal to begin", {Routine(600, 600, {2}, true)}, false},
      {"no days, even off", {Routine(600, 700, {}, false)}, false},
      {"no days, until a tap", {Routine(600, std::nullopt, {}, true)}, false},
      {"short and off", {Routine(600, 610, {1}, false)}, false},
      {"six", std::vector<Routine>(6, daily(600, 700)), false},
      {"five", std::vector<Routine>(5, daily(600, 700)), true},
  };
  // The false says that no lock holds, so the empty current list does not limit what may come
  // next.
  for (const Case& c : cases) EXPECT_EQ(Routine::accepts(c.next, {}, false), c.accepted) << c.what;
}

TEST(RoutineModel, WhileHeldRoutinesCanOnlyBeAppended) {
  const std::vector<Routine> current{daily(480, 600), Routine(900, std::nullopt, {3}, true)};
  const Routine extra = daily(1200, 1300);
  EXPECT_TRUE(Routine::accepts({current[0], current[1], extra}, current, true));
  EXPECT_FALSE(Routine::accepts({current[1], current[0]}, current, true));
  EXPECT_FALSE(Routine::accepts({current[0]}, current, true));
  // Even switching a routine off would loosen the lock, so while it holds the present entries must
  // come back unchanged and in the same order, with new ones only after them.
  Routine switchedOff = current[1];
  switchedOff.on = false;
  EXPECT_FALSE(Routine::accepts({current[0], switchedOff}, current, true));
  // The removal that was refused above for the other entry is fine once nothing is held.
  EXPECT_TRUE(Routine::accepts({current[1]}, current, false));
}

TEST(RoutineModel, StoredFormIsReadStrictly) {
  // "totTik" is false and there is no "einde", so nothing says how the routine ends and it is not
  // read.
  EXPECT_FALSE(read(entry({{"begin", 600}, {"totTik", false}, {"dagen", PrefList{1}}, {"aan", true}})));
  // With "totTik" true the end is not looked at: 2000 lies outside the day, yet the routine is
  // read and has no end.
  const auto tap = read(entry({{"begin", 600}, {"totTik", true}, {"einde", 2000}, {"dagen", PrefList{1}}}));
  ASSERT_TRUE(tap);
  EXPECT_FALSE(tap->end);
  EXPECT_FALSE(tap->on);  // "aan" missing
  // The begin must be from 0 to 1439; the cases here are the first values outside on either side.
  EXPECT_FALSE(read(entry({{"begin", -1}, {"einde", 700}})));
  EXPECT_FALSE(read(entry({{"begin", 1440}, {"einde", 700}})));
  // A floating-point 600.0 is not taken for the integer 600.
  EXPECT_FALSE(read(entry({{"begin", 600.0}, {"einde", 700}})));
  // Numbers outside 1 to 7 are dropped one by one and doubles fall together, so {0, 3, 3, 8}
  // leaves just 3.
  const auto days = read(entry({{"begin", 600}, {"einde", 700}, {"dagen", PrefList{0, 3, 3, 8}}}));
  ASSERT_TRUE(days);
  EXPECT_EQ(days->days, (std::set<std::int64_t>{3}));
  // An entry of the wrong type is treated harder than a number out of range: the "2" as text
  // empties the whole list of days, the good 1 included, though the routine itself is still read.
  const auto mixed = read(entry({{"begin", 600}, {"einde", 700}, {"dagen", PrefList{1, "2"}}}));
  ASSERT_TRUE(mixed);
  EXPECT_TRUE(mixed->days.empty());

  // Until a tap: "totTik" and no "einde"; days ascending whatever their order.
  const PrefMap stored = Routine(600, std::nullopt, {5, 1, 3}, true).stored();
  EXPECT_EQ(stored, entry({{"aan", true}, {"begin", 600}, {"dagen", PrefList{1, 3, 5}}, {"totTik", true}}));
  EXPECT_EQ(read(Routine(1430, 5, {7}, false).stored()), Routine(1430, 5, {7}, false));
}

TEST(RoutineModel, AStoredListKeepsTheFirstFiveValidEntries) {
  // Each value is made whole before it goes in: GCC 12 takes a moved-from
  // temporary variant here for an uninitialised one and fails the build.
  const PrefValue nonsense("nonsense");
  const PrefValue invalid(entry({{"begin", 1440}, {"einde", 10}}));
  PrefList list;
  // The list becomes 0, 1, nonsense, 2, invalid, 3, 4, 5, 6. Bad entries must not use up places: a
  // reader that took the first five as they stand would end with three routines, not with the
  // begins 0, 60, 120, 180 and 240.
  for (int i = 0; i < 7; ++i) {
    const PrefValue valid(entry({{"begin", 60 * i}, {"einde", 60 * i + 30}, {"dagen", PrefList{1}}, {"aan", true}}));
    list.push_back(valid);
    if (i == 1) list.push_back(nonsense);
    if (i == 2) list.push_back(invalid);
  }
  const PrefValue stored(list);
  const std::vector<Routine> routines = Routine::list(&stored);
  ASSERT_EQ(routines.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(routines[i].begin, 60 * i);
  const PrefValue notAList("x");
  EXPECT_TRUE(Routine::list(&notAList).empty());
}

TEST(WallClockTest, LocalReadingsAcrossDaylightSaving) {
  struct Case {
    const char* what;
    const QTimeZone& zone;
    const char* localDay;  // the local date, read as UTC midnight
    std::int64_t minute;
    std::int64_t expected;
  } cases[] = {
      {"skipped 02:30 begins at the jump", amsterdam, "2025-03-30T00:00:00Z", 150, 1743296400},
      {"repeated 02:30 is its first pass", amsterdam, "2025-10-26T00:00:00Z", 150, 1761438600},
      {"skipped 02:30 in New York", newYork, "2025-03-09T00:00:00Z", 150, 1741503600},
      {"repeated 01:30 in New York", newYork, "2025-11-02T00:00:00Z", 90, 1762061400},
  };
  for (const Case& c : cases) {
    const WallClock wall(c.zone);
    // The argument is a local reading written as if it were UTC: midnight of the day plus 150
    // minutes is 02:30 on the wall. In the Amsterdam spring night that reading does not exist, and
    // the answer is the jump itself, 01:00 UTC.
    EXPECT_EQ(wall.moment(at(c.localDay) + c.minute * 60), c.expected) << c.what;
  }
  const WallClock ny(newYork);
  EXPECT_TRUE(ny.repeated(at("2025-11-02T01:30:00Z")));
  // Only readings from 01:00 up to 02:00 occur twice that night in New York. The March reading
  // below is skipped, which is not the same as repeated.
  EXPECT_FALSE(ny.repeated(at("2025-11-02T02:30:00Z")));
  EXPECT_FALSE(ny.repeated(at("2025-03-09T02:30:00Z")));

  const WallClock plusOne(QTimeZone(3600));
  // 23:30 UTC is 00:30 the next day at an offset of 3600 seconds, so the local day is 1, counted
  // from 1 January 1970 as day 0.
  EXPECT_EQ(plusOne.day(at("1970-01-01T23:30:00Z")), 1);
  EXPECT_EQ(WallClock::weekday(1), 5);
  EXPECT_EQ(WallClock::weekday(0), 4);
  // Day 0 was a Thursday, which is 4. Day -1 has to give Wednesday, so the remainder must be
  // corrected for days before 1970.
  EXPECT_EQ(WallClock::weekday(-1), 3);
}

TEST(RoutineModel, ANightRoutineOverTheNightTheClocksGoBack) {
  // 22:00–06:00 on Saturdays: the night of 25 to 26 October 2025 is an hour
  // longer in Amsterdam, that of 1 to 2 November in New York.
  const Routine saturdays(1320, 360, {6}, true);
  // Both windows last 32400 seconds, nine hours, although 22:00 to 06:00 reads as eight. Adding a
  // fixed length to the begin would free the lock an hour early.
  struct Case {
    const QTimeZone& zone;
    std::int64_t since;
    std::int64_t until;
  } cases[] = {{amsterdam, 1761422400, 1761454800}, {newYork, 1762048800, 1762081200}};
  for (const Case& c : cases) {
    // The first and the last second inside are both tried; the begin belongs to the window and the
    // end does not, as the two checks after the loop show.
    for (std::int64_t now : {c.since, c.since + 3600 * 4, c.until - 1}) {
      const auto lock = lockAt({saturdays}, now, c.zone);
      ASSERT_TRUE(lock) << c.zone.id().toStdString() << " " << now;
      EXPECT_EQ(lock->since, dateFromSeconds(static_cast<double>(c.since)));
      EXPECT_EQ(lock->until, dateFromSeconds(static_cast<double>(c.until)));
    }
    EXPECT_FALSE(lockAt({saturdays}, c.until, c.zone));
    EXPECT_FALSE(lockAt({saturdays}, c.since - 1, c.zone));
  }
}

TEST(RoutineModel, ADailyRoutineInTheRepeatedHourRunsOnce) {
  const Routine night = daily(75, 105);  // 01:15–01:45
  const WallClock wall(newYork);
  const std::int64_t firstPass = at("2025-11-02T05:15:00Z");   // 01:15 EDT
  const std::int64_t secondPass = at("2025-11-02T06:15:00Z");  // 01:15 EST
  ASSERT_TRUE(lockAt({night}, firstPass + 60, newYork));
  EXPECT_FALSE(lockAt({night}, secondPass + 60, newYork));
  // Asked at a begin, firstBegin gives the next one, not the same one. It also passes over the
  // second 01:15 an hour later and lands on the following day, which is 06:15 UTC in winter time.
  EXPECT_EQ(night.firstBegin(firstPass, wall), at("2025-11-03T06:15:00Z"));
  EXPECT_EQ(night.lastBegin(secondPass + 60, wall), firstPass);
}

TEST(RoutineModel, WindowsJoinWhenTheyTouch) {
  const WallClock wall(amsterdam);
  const std::int64_t day = at("2025-06-10T00:00:00Z");  // a Tuesday
  const auto local = [&](int h, int m, int s = 0) { return wall.moment(day + h * 3600 + m * 60 + s); };
  // The first window ends at 10:00, where the second begins, so at 09:00 the lock already reaches
  // to 12:00.
  const auto joined = lockAt({daily(480, 600), daily(600, 720)}, local(9, 0), amsterdam);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->until, dateFromSeconds(static_cast<double>(local(12, 0))));
  // Beginning at 10:01 leaves a gap of one minute, and 10:00:30 lies in it.
  EXPECT_FALSE(lockAt({daily(480, 600), daily(601, 720)}, local(10, 0, 30), amsterdam));

  // 22:00–06:00 on Mondays holds on Tuesday at 05:00.
  const auto monday = lockAt({Routine(1320, 360, {1}, true)}, local(5, 0), amsterdam);
  ASSERT_TRUE(monday);
  // Taking off 86400 seconds gives the same reading a day earlier, which holds because no clock
  // change falls in these June days.
  EXPECT_EQ(monday->since, dateFromSeconds(static_cast<double>(local(22, 0) - 86400)));

  // A pause passes over the occurrence under way, not the next day's.
  const Routine mornings = daily(480, 600);
  EXPECT_FALSE(lockAt({mornings}, local(9, 30), amsterdam, local(9, 0)));
  EXPECT_TRUE(lockAt({mornings}, local(8, 0) + 86400, amsterdam, local(9, 0)));
  // The pause was given for another list of routines than the present one, so it no longer counts
  // and the lock holds.
  EXPECT_TRUE(lockAt({mornings}, local(9, 30), amsterdam, local(9, 0), std::vector<Routine>{daily(600, 700)}));

  // Until a tap: from its last begin, or after a pause from its next one.
  const Routine untilTap = daily(480, std::nullopt);
  const auto held = lockAt({untilTap}, local(9, 30), amsterdam);
  ASSERT_TRUE(held);
  EXPECT_FALSE(held->until);
  EXPECT_FALSE(lockAt({untilTap}, local(9, 30), amsterdam, local(9, 0)));
  EXPECT_TRUE(lockAt({untilTap}, local(8, 0) + 86400, amsterdam, local(9, 0)));
  // Joined with a timed window, the lock lasts until a tap.
  const auto both = lockAt({untilTap, daily(420, 500)}, local(8, 10), amsterdam, local(9, 0) - 86400);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->since, dateFromSeconds(static_cast<double>(local(7, 0))));
  EXPECT_FALSE(both->until);

  EXPECT_FALSE(Routine::lock({mornings}, std::nullopt, std::nullopt, std::nullopt, false,
                             dateFromSeconds(static_cast<double>(local(9, 0))), Calendar(amsterdam)));
}

}  // namespace
}  // namespace vamsu::lock
