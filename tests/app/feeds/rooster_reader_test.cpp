/*
 * Checks what the timetable reader makes of calendar text. Four tests read whole exported
 * calendars from fixture files, the others build small ones in place with calendar or pass short
 * strings. All go through parseRooster with the same fixed moment, which decides how far a rule
 * without end is followed. The results are compared as keys, which identify an occurrence by its
 * original time, and as moments, which give the Dutch time it takes place.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "app/data/rooster/RoosterReader.h"

// The timetable reader on calendars in the shapes common exports write.
namespace vamsu::app {
namespace {

const QDateTime kNow(QDate(2024, 1, 1), QTime(12, 0));

QString fixture(const char* name) {
  QFile file(QStringLiteral(ROOSTER_CALENDARS "/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// Joins the lines with CRLF, as the iCalendar format has them, and closes the calendar, so a test
// lists just what goes between.
QString calendar(const QStringList& lines) {
  return QStringLiteral("BEGIN:VCALENDAR\r\n") + lines.join(QStringLiteral("\r\n")) +
         QStringLiteral("\r\nEND:VCALENDAR\r\n");
}

// The pointer leads into the feed's own list, so the feed must outlive it. It is null when no
// event has the key, which the tests also use to show that an occurrence was left out.
const RoosterEvent* find(const RoosterFeed& feed, const QString& key) {
  for (const RoosterEvent& e : feed.events) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

QStringList keys(const RoosterFeed& feed) {
  QStringList out;
  for (const RoosterEvent& e : feed.events) out << e.key;
  return out;
}

TEST(RoosterReader, AnOutlookExportWithWindowsZonesFoldedLinesAndAnExcludedMonday) {
  const RoosterFeed feed = parseRooster(fixture("outlook.ics"), kNow);
  const QString uid = QStringLiteral("040000008200E00074C5B7101A82E00800000000A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6E7F8");
  // The Mondays from 9 September to 14 October are six; less the excluded 23 September and with
  // the single exam that makes 6 again.
  ASSERT_EQ(feed.events.size(), 6u) << keys(feed).join(' ').toStdString();
  const RoosterEvent* first = find(feed, uid + QStringLiteral("#2024-09-09T13:15"));
  ASSERT_TRUE(first);
  // The title is long enough to be folded in the file, so it comes out whole only if the
  // continuation lines are joined without losing or adding a space.
  EXPECT_EQ(first->title,
            "Werkcollege Lineaire Algebra voor de eerstejaars van de bachelor Wiskunde en Informatica");
  EXPECT_EQ(first->start, QStringLiteral("13:15:00"));
  EXPECT_EQ(first->end, QStringLiteral("15:00:00"));
  EXPECT_EQ(first->kind, "practice");
  EXPECT_EQ(first->location, QStringLiteral("Snellius 0.07"));
  EXPECT_FALSE(find(feed, uid + QStringLiteral("#2024-09-23T13:15"))) << "excluded";
  EXPECT_TRUE(find(feed, uid + QStringLiteral("#2024-10-14T13:15")));
  const RoosterEvent* exam = find(feed, QStringLiteral("outlook-tentamen-1"));
  ASSERT_TRUE(exam);
  EXPECT_EQ(exam->moment(), "2024-11-04 09:00:00");
  EXPECT_EQ(exam->kind, "exam");
}

TEST(RoosterReader, AGoogleExportInUtcFollowsDutchSummerTime) {
  const RoosterFeed feed = parseRooster(fixture("google.ics"), kNow);
  QStringList moments;
  for (const RoosterEvent& e : feed.events) {
    if (e.key.startsWith(QStringLiteral("7kq3"))) moments << e.moment();
  }
  // The clocks change on 31 March 2024. The series stays at 08:30 UTC, which is 09:30 in Dutch
  // winter time and 10:30 from 2 April on.
  EXPECT_EQ(moments, (QStringList{"2024-03-05 09:30:00", "2024-03-12 09:30:00", "2024-03-19 09:30:00",
                                  "2024-03-26 09:30:00", "2024-04-02 10:30:00", "2024-04-09 10:30:00"}));
  const RoosterEvent* single = find(feed, QStringLiteral("single-utc@google.com"));
  ASSERT_TRUE(single);
  EXPECT_EQ(single->moment(), "2024-03-20 14:00:00");
  EXPECT_EQ(single->kind, "lab");
  const RoosterEvent* day = find(feed, QStringLiteral("allday@google.com"));
  ASSERT_TRUE(day);
  EXPECT_EQ(day->date, "2024-04-12");
  // An all-day event has a date but neither a start nor an end; an empty start is what tells it
  // from a lesson at midnight.
  EXPECT_FALSE(day->start);
  EXPECT_FALSE(day->end);
}

TEST(RoosterReader, ZoneNamesShiftToDutchTimeAndAZoneOutsideTheTableIsLeftOut) {
  const RoosterFeed feed = parseRooster(fixture("iana.ics"), kNow);
  const RoosterEvent* london = find(feed, QStringLiteral("london-1"));
  ASSERT_TRUE(london);
  // Dutch time is one hour ahead of London and one behind Helsinki all year, so 09:00 in either
  // city gives 10:00 here and 08:00 below.
  EXPECT_EQ(london->start, QStringLiteral("10:00:00"));
  EXPECT_EQ(london->end, QStringLiteral("11:30:00"));
  EXPECT_EQ(find(feed, QStringLiteral("helsinki-1"))->start, QStringLiteral("08:00:00"));
  EXPECT_FALSE(find(feed, QStringLiteral("newyork-1")));
  const RoosterEvent* lab = find(feed, QStringLiteral("ams-daily#2024-01-17T09:00"));
  ASSERT_TRUE(lab);
  EXPECT_EQ(lab->end, QStringLiteral("10:45:00"));
  EXPECT_EQ(feed.events.size(), 5u);
}

TEST(RoosterReader, ASchoolTimetableWithCategoriesAnEscapedTextAnOverrideAndACancelledLesson) {
  const RoosterFeed feed = parseRooster(fixture("school.ics"), kNow);
  // The cancelled lesson has no key in this list, and the moved one is still listed under its old
  // time.
  EXPECT_EQ(keys(feed), (QStringList{"les-wi-1#2024-09-04T08:30", "les-wi-1#2024-09-11T08:30",
                                     "les-wi-1#2024-09-16T08:30", "toets-en"}));
  const RoosterEvent& first = feed.events[0];
  EXPECT_EQ(first.title, "Wiskunde, college zaal 3");
  EXPECT_EQ(first.kind, "lecture");
  EXPECT_EQ(first.location, QStringLiteral("B12"));
  EXPECT_EQ(first.text, "WI,4V Docent: dhr. Jansen Neem je GR mee; boek H3");
  // The key says 08:30 while the lesson now starts at 10:15. Because the key keeps the original
  // moment, a moved lesson can still be recognised as the same one.
  const RoosterEvent& moved = feed.events[1];
  EXPECT_EQ(moved.moment(), "2024-09-11 10:15:00");
  EXPECT_EQ(moved.location, QStringLiteral("B14"));
  EXPECT_EQ(feed.events[3].kind, "exam") << "from its categories";
}

TEST(RoosterReader, RulesAndTimesAtTheirEdges) {
  // The moments hold the complete expected result in order; an empty list means the event is left
  // out without an exception.
  struct Case {
    const char* name;
    QStringList lines;
    QStringList moments;
  };
  // Wraps the given lines in an event with a uid and the title "Les". The folded case writes its
  // own event, because there the title line itself is what gets folded.
  const auto event = [](QStringList body) {
    return QStringList{"BEGIN:VEVENT", "UID:u", "SUMMARY:Les"} + body + QStringList{"END:VEVENT"};
  };
  // An excluded date still uses up the count: COUNT=4 less 8 January leaves three. A start outside
  // the rule's days counts as the first occurrence, so Thursday 4 January with COUNT=2 leaves room
  // for one Monday. At the switch, 00:59:59 UTC is 01:59:59 Dutch time and one second later it is
  // 03:00:00. Rules the reader does not support drop the event altogether instead of giving part
  // of its series. With a huge weekly interval just the days of the first week remain, here
  // Wednesday and Friday.
  const std::vector<Case> cases{
      {"two weekdays from a Wednesday",
       event({"DTSTART:20240103T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4"}),
       {"2024-01-03 09:00:00", "2024-01-08 09:00:00", "2024-01-10 09:00:00", "2024-01-15 09:00:00"}},
      {"an excluded Monday still counts",
       event({"DTSTART:20240103T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4", "EXDATE:20240108T090000"}),
       {"2024-01-03 09:00:00", "2024-01-10 09:00:00", "2024-01-15 09:00:00"}},
      {"a start outside its days comes first",
       event({"DTSTART:20240104T090000", "RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=2"}),
       {"2024-01-04 09:00:00", "2024-01-08 09:00:00"}},
      {"summer time in UTC", event({"DTSTART:20240715T070000Z"}), {"2024-07-15 09:00:00"}},
      {"winter time in UTC", event({"DTSTART:20240115T080000Z"}), {"2024-01-15 09:00:00"}},
      {"just before the switch", event({"DTSTART:20240331T005959Z"}), {"2024-03-31 01:59:59"}},
      {"at the switch", event({"DTSTART:20240331T010000Z"}), {"2024-03-31 03:00:00"}},
      {"30 February", event({"DTSTART:20240230T090000"}), {}},
      {"a monthly rule", event({"DTSTART:20240103T090000", "RRULE:FREQ=MONTHLY;COUNT=2"}), {}},
      {"an ordinal day", event({"DTSTART:20240103T090000", "RRULE:FREQ=WEEKLY;BYDAY=1MO"}), {}},
      {"every other week from Sunday", event({"DTSTART:20240103T090000", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU;WKST=SU"}),
       {}},
      {"an extra date", event({"DTSTART:20240103T090000", "RDATE:20240105T090000"}), {}},
      {"a daily rule to the limit", event({"DTSTART:20240103T090000", "RRULE:FREQ=DAILY;UNTIL=20240105"}),
       {"2024-01-03 09:00:00", "2024-01-04 09:00:00", "2024-01-05 09:00:00"}},
      {"a rule without end stops 366 days on", event({"DTSTART:20241231T090000", "RRULE:FREQ=DAILY"}),
       {"2024-12-31 09:00:00", "2025-01-01 09:00:00"}},
      {"a later parameter wins", event({"DTSTART;TZID=America/New_York;TZID=Europe/London:20240115T090000"}),
       {"2024-01-15 10:00:00"}},
      // Numbers of any length, held at the largest where they pass it.
      {"an interval of eleven digits", event({"DTSTART:20240103T090000", "RRULE:FREQ=DAILY;INTERVAL=99999999999"}),
       {"2024-01-03 09:00:00"}},
      {"a weekly interval past every whole number",
       event({"DTSTART:20240103T090000", "RRULE:FREQ=WEEKLY;INTERVAL=99999999999999999999999;BYDAY=WE,FR"}),
       {"2024-01-03 09:00:00", "2024-01-05 09:00:00"}},
      {"a count of eleven digits",
       event({"DTSTART:20240103T090000", "RRULE:FREQ=DAILY;COUNT=99999999999;UNTIL=20240105"}),
       {"2024-01-03 09:00:00", "2024-01-04 09:00:00", "2024-01-05 09:00:00"}},
      {"an interval of 0", event({"DTSTART:20240103T090000", "RRULE:FREQ=DAILY;INTERVAL=000"}), {}},
      {"a folded line over three lines",
       {"BEGIN:VEVENT", "UID:u", "SUMMARY:L", " e", "\ts", "DTSTART:20240103T090000", "END:VEVENT"},
       {"2024-01-03 09:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RoosterFeed feed = parseRooster(calendar(c.lines), kNow);
    QStringList moments;
    // Collected in feed order without sorting, so a wrong order fails as well as a wrong time.
    for (const RoosterEvent& e : feed.events) moments << e.moment();
    EXPECT_EQ(moments, c.moments);
    // Several cases expect no event at all, and then there is no first title to look at.
    if (!feed.events.empty()) {
      EXPECT_EQ(feed.events[0].title, "Les");
    }
  }
}

TEST(RoosterReader, EndsAndDurations) {
  // Each line is added to a lesson that starts on 3 January at 09:00. The event has a time for its
  // end but no second date, so an end is kept if it falls later on the same day: 09:00 plus
  // PT1H30M is 10:30:00. P1DT1H would end at 10:00 the next day, which would look like a lesson of
  // one hour, so it gives no end.
  struct Case {
    const char* name;
    QString line;
    std::optional<QString> end;
  };
  const std::vector<Case> cases{
      {"an end the next day", "DTEND:20240104T010000", std::nullopt},
      {"an end at the start", "DTEND:20240103T090000", std::nullopt},
      {"a duration", "DURATION:PT1H30M", QStringLiteral("10:30:00")},
      {"a negative duration", "DURATION:-PT1H", std::nullopt},
      // From a public calendar test corpus; the seconds of neither fit.
      {"weeks past every whole number", "DURATION:P999999999999999999W", std::nullopt},
      {"seconds past every whole number", "DURATION:PT9999999999999999999S", std::nullopt},
      {"a day and more", "DURATION:P1DT1H", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RoosterFeed feed = parseRooster(
        calendar({"BEGIN:VEVENT", "UID:u", "SUMMARY:Les", "DTSTART:20240103T090000", c.line, "END:VEVENT"}), kNow);
    // An end that cannot be used costs the lesson its end, not its place in the feed.
    ASSERT_EQ(feed.events.size(), 1u);
    EXPECT_EQ(feed.events[0].end, c.end);
  }
}

TEST(RoosterReader, AWebPageIsNoCalendarAndACalendarCutShortIsIncomplete) {
  EXPECT_THROW(parseRooster(QStringLiteral("<html><body>Inloggen</body></html>"), kNow), RoosterFormatError);
  // The check above looks at the exception's type alone, so a second call is needed to read its
  // message.
  try {
    parseRooster(QStringLiteral("<html>"), kNow);
  } catch (const RoosterFormatError& e) {
    EXPECT_STREQ(e.what(), "Geen agenda");
  }
  // Two ways of being cut short: here the text stops before the calendar is closed, below the
  // calendar closes while an event is still open. Both have bare line feeds and are still
  // recognised as calendars, otherwise the format error would come instead.
  EXPECT_THROW(parseRooster(QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:u\n"), kNow), RoosterIncomplete);
  EXPECT_THROW(parseRooster(QStringLiteral("BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VCALENDAR\n"), kNow),
               RoosterIncomplete);
}

// Neither event has a rule, so both would get the key "u". Dropping the second keeps keys unique,
// which the merge relies on when it pairs events with stored rows.
TEST(RoosterReader, OnlyTheFirstMasterOfAUidCounts) {
  const RoosterFeed feed = parseRooster(
      calendar({"BEGIN:VEVENT", "UID:u", "SUMMARY:Eerste", "DTSTART:20240103T090000", "END:VEVENT", "BEGIN:VEVENT",
                "UID:u", "SUMMARY:Tweede", "DTSTART:20240104T090000", "END:VEVENT"}),
      kNow);
  ASSERT_EQ(feed.events.size(), 1u);
  EXPECT_EQ(feed.events[0].title, "Eerste");
}

}  // namespace
}  // namespace vamsu::app
