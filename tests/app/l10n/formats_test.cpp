/*
 * Checks the calendar arithmetic and the texts for dates, times, grades, sizes and school weeks.
 * The calendar functions have to count days on the calendar and not in elapsed hours, so their
 * cases sit on and around clock changes. Text cases set the app language first, because most
 * formatters read it when called, and the fixture returns it to Dutch. Where a function needs the
 * present moment, a FakeTime supplies it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/FakeTime.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

// Runs under several time zones (see CMakeLists.txt): each calendar case
// holds in every zone, and in its own zone it crosses a clock change.
namespace vamsu::app {
namespace {

using namespace std::chrono_literals;

// Built in the time zone of the process, so the same case means another instant in each zone the
// tests run under.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min));
}

std::int64_t micros(const QDateTime& t) { return t.toMSecsSinceEpoch() * 1000; }

class Formats : public ::testing::Test {
 protected:
  void TearDown() override { useAppLocale("nl"); }
};

// Weekends on which Amsterdam, New York, Auckland or Santiago switch to
// summer time (Santiago skips midnight itself), and Amsterdam's switch back.
const QDate kSaturdays[] = {QDate(2024, 3, 30), QDate(2024, 3, 9), QDate(2024, 9, 28),
                            QDate(2024, 9, 7), QDate(2024, 10, 26)};

// From Saturday 23:30 to Monday 0:30 is normally 25 hours, but 24 or 26 when the clocks change in
// between. Dividing by 24 would give 1 each time, while the calendar says 2.
TEST_F(Formats, CalendarDaysIgnoreClockChanges) {
  for (const QDate& sat : kSaturdays) {
    const QDate sun = sat.addDays(1), mon = sat.addDays(2);
    SCOPED_TRACE(sat.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(daysBetween(QDateTime(sat, QTime(23, 30)), QDateTime(mon, QTime(0, 30))), 2);
    EXPECT_EQ(daysBetween(QDateTime(mon, QTime(0, 30)), QDateTime(sat, QTime(23, 30))), -2);

    for (const auto& [from, n, to] : {std::tuple{sat, 1, sun}, std::tuple{sat, 2, mon},
                                      std::tuple{mon, -1, sun}, std::tuple{mon, -2, sat}}) {
      // Goes in at noon and must come out at the start of the target day: addDays drops the time
      // of day.
      const QDateTime got = addDays(QDateTime(from, QTime(12, 0)), n);
      EXPECT_EQ(got.date(), to) << n;
      EXPECT_EQ(got.timeSpec(), Qt::LocalTime);
      // The first moment of the target day, wherever the clocks put it.
      EXPECT_EQ(got.addSecs(-1).date(), to.addDays(-1)) << n;
      // Allows for a day that has no midnight and starts at 1:00.
      EXPECT_TRUE(got.time() <= QTime(1, 0)) << n;
    }
    // Sunday closes the week, so its Monday lies six days back, not one day ahead.
    EXPECT_EQ(mondayOf(QDateTime(sun, QTime(18, 0))).date(), sat.addDays(-5));
  }
}

// The moment is 23:30 UTC on Sunday 17 March. Converting it to local time first would make it the
// 18th in zones ahead of UTC, and so the next week. The Monday that comes back is a local midnight
// all the same.
TEST_F(Formats, DaysAreReadInTheMomentsOwnZone) {
  const QDateTime lateUtc(QDate(2024, 3, 17), QTime(23, 30), Qt::UTC);
  EXPECT_TRUE(sameDay(lateUtc, local(2024, 3, 17, 8)));
  EXPECT_FALSE(sameDay(lateUtc, local(2024, 3, 18, 0, 30)));
  EXPECT_EQ(mondayOf(lateUtc), local(2024, 3, 11));
  EXPECT_EQ(mondayOf(local(2024, 3, 11, 9)), local(2024, 3, 11));
  EXPECT_EQ(daysBetween(lateUtc, local(2024, 3, 18, 0, 10)), 1);
}

TEST_F(Formats, TodayIsTheLocalDayOfTheClock) {
  for (const QDateTime& now : {local(2024, 3, 14, 0, 0), local(2024, 3, 14, 23, 59)}) {
    testing::FakeTime time(micros(now));
    EXPECT_EQ(today(time), local(2024, 3, 14));
  }
}

// A label is the period's number, a dot and the week within it. Weeks run from Monday, and the
// week that holds the start is week 1 however short it is: a start on Wednesday 4 September makes
// Monday the 9th "1.2". The last day belongs to the period until its end.
TEST_F(Formats, PeriodsAndTheirWeeks) {
  const std::vector<PeriodSpan> periods = {
      // Starts on a Wednesday; a break with only a start is no break.
      {1, QDate(2024, 9, 4), QDate(2024, 11, 8), QDate(2024, 10, 14), std::nullopt},
      {2, QDate(2024, 11, 11), std::nullopt, std::nullopt, std::nullopt},
      // One week of break, Monday to Sunday.
      {3, QDate(2025, 2, 10), QDate(2025, 4, 18), QDate(2025, 2, 24), QDate(2025, 3, 2)},
      // Overlaps the first; only reached for days the first does not hold.
      {9, QDate(2024, 9, 1), QDate(2024, 12, 31), std::nullopt, std::nullopt},
  };
  struct Case {
    QDateTime date;
    // The index in the list above, not the period's number: index 3 is the period numbered 9.
    // Where periods overlap, the first in the list that holds the day wins, and one without an end
    // holds none, which is why 12 November falls to index 3.
    std::optional<std::size_t> period;
    std::optional<QString> label;
  } cases[] = {
      {local(2024, 9, 8, 23, 59), 0, "1.1"},
      {local(2024, 9, 9), 0, "1.2"},
      {local(2024, 10, 14), 0, "1.7"},
      {local(2024, 11, 8, 18), 0, "1.10"},
      {local(2024, 9, 2), 3, "9.2"},
      {local(2024, 11, 12), 3, "9.12"},
      {local(2025, 1, 15), std::nullopt, std::nullopt},
      {local(2025, 2, 16), 2, "3.1"},
      {local(2025, 2, 17), 2, "3.2"},
      {local(2025, 2, 24), 2, std::nullopt},
      {local(2025, 3, 2, 20), 2, std::nullopt},
      {local(2025, 3, 3), 2, "3.3"},
      {local(2025, 4, 18), 2, "3.9"},
      {local(2025, 4, 19), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(periodOf(periods, c.date), c.period);
    EXPECT_EQ(weekLabel(periods, c.date), c.label);
  }
}

// The clock cuts off parts of a second, so 59:59.999 does not jump to an hour. fmtTime takes
// minutes since midnight: 545 = 9 * 60 + 5. In fmtMinutes the minutes after the hour get no
// leading zero, so 601 is "10 u 1".
TEST_F(Formats, ClockTimeAndMinutes) {
  struct ClockCase {
    std::chrono::microseconds d;
    const char* text;
  } clocks[] = {{7min + 5s, "7:05"}, {59min + 59s + 999ms, "59:59"}, {60min, "1:00:00"},
                {12h + 3min + 9s, "12:03:09"}, {0s, "0:00"}};
  for (const auto& c : clocks) EXPECT_EQ(fmtClock(c.d), QString(c.text)) << c.text;

  for (const auto& [n, text] : {std::pair{545, "9:05"}, {1439, "23:59"}, {0, "0:00"}}) {
    EXPECT_EQ(fmtTime(n), QString(text));
  }

  struct Minutes {
    const char* lang;
    int m;
    const char* text;
  } minutes[] = {{"nl", 45, "45 min"},   {"de", 45, "45 Min."},   {"fr", 45, "45 min"},
                 {"nl", 60, "1 u"},      {"en", 60, "1 h"},       {"de", 60, "1 Std."},
                 {"nl", 95, "1 u 35"},   {"en", 95, "1 h 35"},    {"fr", 95, "1 h 35"},
                 {"de", 95, "1 Std. 35"}, {"fr", 120, "2 h"},     {"nl", 601, "10 u 1"}};
  for (const auto& c : minutes) {
    useAppLocale(c.lang);
    EXPECT_EQ(fmtMinutes(c.m), QString(c.text)) << c.lang << c.m;
  }
}

// A grade shows one or two decimals, a plain number one, or none when it is whole. Both round from
// the value itself: 6.749999999 gives the grade 6,75 but the number 6,7, where rounding the
// rounded grade would give 6,8. Negative zero must lose its sign.
TEST_F(Formats, GradesAndNumbers) {
  struct Case {
    const char* lang;
    double x;
    const char* grade;
    const char* num;
  } cases[] = {
      {"nl", 7.5, "7,5", "7,5"},          {"nl", 6.75, "6,75", "6,8"},
      {"nl", 8, "8,0", "8"},              {"nl", 6.749999999, "6,75", "6,7"},
      {"nl", 6.7000000001, "6,7", "6,7"}, {"en", 6.75, "6.75", "6.8"},
      {"de", 6.125, "6,13", "6,1"},       {"fr", 7.25, "7,25", "7,3"},
      {"nl", -0.0, nullptr, "0"},         {"en", 7.04, "7.04", "7.0"},
  };
  for (const auto& c : cases) {
    useAppLocale(c.lang);
    // A null grade marks a value that is tried as a number only.
    if (c.grade) {
      EXPECT_EQ(fmtGrade(c.x), QString(c.grade)) << c.lang << " " << c.x;
    }
    EXPECT_EQ(fmtNum(c.x), QString(c.num)) << c.lang << " " << c.x;
  }
}

TEST_F(Formats, DayTextsInTheFourLanguages) {
  struct Case {
    const char* lang;
    QDateTime date;
    const char* day;
    const char* dayMonth;
  } cases[] = {
      {"nl", local(2024, 3, 14, 15), "do 14 mrt", "14 mrt"},
      {"nl", local(2024, 5, 7), "di 7 mei", "7 mei"},
      {"en", local(2024, 3, 14), "Thu 14 Mar", "14 Mar"},
      {"fr", local(2024, 3, 14), "jeu. 14 mars", "14 mars"},
      {"fr", local(2024, 2, 1), "jeu. 1 févr.", "1 févr."},
      {"de", local(2024, 3, 14), "Do., 14. März", "14. März"},
      {"de", local(2024, 10, 1), "Di., 1. Okt.", "1. Okt."},
  };
  for (const auto& c : cases) {
    useAppLocale(c.lang);
    EXPECT_EQ(fmtDay(c.date), QString::fromUtf8(c.day)) << c.lang;
    EXPECT_EQ(fmtDayMonth(c.date), QString::fromUtf8(c.dayMonth)) << c.lang;
  }
}

// Now is 5:00, so the calendar day turns after five hours. One second less is still today and
// gives whole hours rounded down, "4 uur"; six hours back is 23:00 the evening before, thus
// "gisteren". A moment slightly in the future reads as just now. With English chosen the fixed
// words stay Dutch, while the date follows the language.
TEST_F(Formats, AgoIsDutchAndCountsCalendarDays) {
  const QDateTime now = local(2024, 3, 14, 5);
  testing::FakeTime time(micros(now));
  struct Case {
    std::chrono::seconds back;
    const char* text;
  } cases[] = {
      {-5min, "zojuist"},  {59s, "zojuist"},      {60s, "1 min"},        {59min + 59s, "59 min"},
      {60min, "1 uur"},    {5h - 1s, "4 uur"},    {6h, "gisteren"},      {23h, "gisteren"},
      {30h, "di 12 mrt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ago(now.addSecs(-c.back.count()), time), QString(c.text)) << c.back.count();
  }
  // A moment given in UTC is placed on the local calendar.
  EXPECT_EQ(ago(now.addSecs(-2 * 3600).toUTC(), time), QString("2 uur"));
  useAppLocale("en");
  EXPECT_EQ(ago(now.addSecs(-23 * 3600), time), QString("gisteren"));
  EXPECT_EQ(ago(now.addSecs(-30 * 3600), time), QString("Tue 12 Mar"));
}

// Kilobytes are 1024 bytes and round up, so one byte is already 1 kB and 1025 bytes are 2. From
// 1048576 on the text changes to megabytes with one decimal, written with a comma even in English.
TEST_F(Formats, SizesAndDayDistances) {
  useAppLocale("en");
  for (const auto& [bytes, text] :
       {std::pair<std::int64_t, const char*>{0, "0 kB"}, {1, "1 kB"}, {1025, "2 kB"},
        {1048575, "1024 kB"}, {1048576, "1,0 MB"}, {1572864, "1,5 MB"},
        {5'000'000'000, "4768,4 MB"}}) {
    EXPECT_EQ(fmtSize(bytes), QString(text)) << bytes;
  }
  for (const auto& [n, text] : {std::pair{0, "vandaag"}, {1, "morgen"}, {-1, "1 dag te laat"},
                                {-2, "2 dagen te laat"}, {7, "over 7 dagen"}, {2, "over 2 dagen"}}) {
    EXPECT_EQ(relDays(n), QString(text)) << n;
  }
}

}  // namespace
}  // namespace vamsu::app
