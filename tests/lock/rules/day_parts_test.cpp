/*
 * Checks how ZuveziRules::dayParts cuts a time range into pieces at the start of each calendar
 * day. The tests build moments from wall-clock values, pass them with a Calendar, and compare
 * either the exact ends of the pieces or their lengths in elapsed hours. The daylight saving test
 * needs the TZ variable set to one of two listed zones, while the Sao Paulo test passes its own
 * zone and so does not depend on the local one.
 */
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/lock/rules/RulesTesting.h"

namespace vamsu::lock {
namespace {

// A QDateTime made without a zone uses the process's local time, so the same arguments give
// another instant under another TZ.
Date local(int y, int m, int d, int hour) {
  return dateFromMillis(static_cast<double>(QDateTime(QDate(y, m, d), QTime(hour, 0)).toMSecsSinceEpoch()));
}

QDateTime wall(Date m) { return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millisSince1970(m))); }

// Lengths are elapsed time, not wall-clock difference, which is what makes a day with a clock
// change show up as 23 or 25.
std::vector<double> hours(const std::vector<ZuveziRules::DayPart>& parts) {
  std::vector<double> list;
  for (const auto& [from, to] : parts) list.push_back(secondsBetween(from, to) / 3600.0);
  return list;
}

TEST(DayParts, SplitAtLocalMidnight) {
  const auto parts = ZuveziRules::dayParts(local(2024, 5, 6, 22), local(2024, 5, 7, 2), Calendar::current());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], std::pair(local(2024, 5, 6, 22), local(2024, 5, 7, 0)));
  EXPECT_EQ(parts[1], std::pair(local(2024, 5, 7, 0), local(2024, 5, 7, 2)));

  // A range ending exactly at midnight gives no empty last piece, and an empty or backwards range
  // gives no pieces at all.
  const struct {
    const char* what;
    Date from;
    Date to;
    std::vector<double> hours;
  } cases[] = {
      {"within a day", local(2024, 5, 6, 9), local(2024, 5, 6, 17), {8}},
      {"ends at midnight", local(2024, 5, 6, 20), local(2024, 5, 7, 0), {4}},
      {"three days", local(2024, 5, 6, 12), local(2024, 5, 8, 12), {12, 24, 12}},
      {"empty", local(2024, 5, 6, 12), local(2024, 5, 6, 12), {}},
      {"backwards", local(2024, 5, 6, 12), local(2024, 5, 6, 11), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(hours(ZuveziRules::dayParts(c.from, c.to, Calendar::current())), c.hours) << c.what;
}

TEST(DayParts, FollowTheCalendarAcrossDaylightSavingChanges) {
  // The days on which each zone under test moves its clocks.
  const std::map<std::string, std::pair<QDate, QDate>> switches = {
      {"Europe/Amsterdam", {QDate(2024, 3, 31), QDate(2024, 10, 27)}},
      {"America/New_York", {QDate(2024, 3, 10), QDate(2024, 11, 3)}},
  };
  const auto zone = switches.find(qEnvironmentVariable("TZ").toStdString());
  // Under an unlisted zone the test fails here instead of dereferencing end() below.
  ASSERT_NE(zone, switches.end()) << "run under one of the listed zones, not " << qEnvironmentVariable("TZ").toStdString();
  const auto [spring, autumn] = zone->second;
  // Running from noon to noon puts the switch day whole in the middle: 12 + 23 + 12 = 47 hours in
  // spring.
  for (const auto& [day, length] : {std::pair{spring, 23.0}, std::pair{autumn, 25.0}}) {
    const QDate before = day.addDays(-1);
    const QDate after = day.addDays(1);
    const auto parts = ZuveziRules::dayParts(local(before.year(), before.month(), before.day(), 12),
                                             local(after.year(), after.month(), after.day(), 12), Calendar::current());
    EXPECT_EQ(hours(parts), (std::vector<double>{12, length, 12})) << day.toString(Qt::ISODate).toStdString();
    // Piece 0 starts at the given noon, so the check for midnight begins at 1.
    for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_EQ(wall(parts[i].first).time(), QTime(0, 0));
  }
}

TEST(DayParts, BeginADayWithoutMidnightAtItsFirstMoment) {
  // Sao Paulo moved its clocks from 00:00 to 01:00 on 4 November 2018.
  const QTimeZone saoPaulo("America/Sao_Paulo");
  ASSERT_TRUE(saoPaulo.isValid());
  const auto there = [&](int d, int hour) {
    return dateFromMillis(
        static_cast<double>(QDateTime(QDate(2018, 11, d), QTime(hour, 0), saoPaulo).toMSecsSinceEpoch()));
  };
  const auto parts = ZuveziRules::dayParts(there(3, 12), there(4, 12), Calendar(saoPaulo));
  ASSERT_EQ(parts.size(), 2u);
  // The first piece ends at 01:00, the first moment of the 4th, which leaves 11 hours until noon.
  EXPECT_EQ(parts[0].second, there(4, 1));
  EXPECT_EQ(hours(parts), (std::vector<double>{12, 11}));
}

}  // namespace
}  // namespace vamsu::lock
