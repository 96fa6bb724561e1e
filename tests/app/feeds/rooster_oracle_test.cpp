/*
 * Compares the timetable reader with libical on the same calendar files. For each file the
 * reader's events become a map from key to moment; libical then parses the same text, a first pass
 * collects the occurrences that overrides replace, and a second expands each remaining event and
 * compares. Both sides meet in text form, so keyText and momentText must write exactly what the
 * reader writes. Overridden occurrences are taken out on both sides and are not compared here.
 */
#include <QFile>

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <map>
#include <set>

#include "app/data/rooster/RoosterReader.h"

// The reader against libical on every fixture: for each event inside what
// the reader supports (a zone libical can resolve and the reader's table
// holds, a start on one of its rule's days), libical's expansion, turned
// into Amsterdam time, must give the same occurrences and start times.
namespace vamsu::app {
namespace {

const QDateTime kNow(QDate(2024, 1, 1), QTime(12, 0));
// Zones the reader leaves out by design.
const std::set<std::string> kOutsideTable{"America/New_York"};

QString fixture(const char* name) {
  QFile file(QStringLiteral(ROOSTER_CALENDARS "/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// Has to match the part after '#' in the reader's keys, which stops at the minute:
// 2024-01-17T09:00, or the date alone for an all-day event.
QString keyText(const icaltimetype& t) {
  return t.is_date ? QString::asprintf("%04d-%02d-%02d", t.year, t.month, t.day)
                   : QString::asprintf("%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
}

// An all-day event has no time of its own and compares as midnight.
QString momentText(const icaltimetype& t) {
  return t.is_date ? QString::asprintf("%04d-%02d-%02d 00:00:00", t.year, t.month, t.day)
                   : QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                                       t.second);
}

// Owns the parsed calendar and frees it at the end of its scope. Zones found inside that calendar
// belong to it, so they must not be used after the oracle is gone; the Amsterdam zone is libical's
// own and is not freed here.
class Oracle {
 public:
  explicit Oracle(icalcomponent* calendar) : calendar_(calendar) {
    amsterdam_ = icaltimezone_get_builtin_timezone("Europe/Amsterdam");
  }
  ~Oracle() { icalcomponent_free(calendar_); }

  // The zone of a time property; none when it cannot be resolved.
  icaltimezone* zoneOf(icalproperty* prop, const icaltimetype& t, bool* skip) const {
    // The skip flag is set but never cleared, so the caller starts it at false.
    if (icaltime_is_utc(t)) return icaltimezone_get_utc_timezone();
    icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    if (!param) return amsterdam_;  // floating: the reader reads it as Dutch time
    const char* tzid = icalparameter_get_tzid(param);
    if (kOutsideTable.count(tzid)) *skip = true;
    // The calendar's own definition goes first, because an export may use Windows zone names that
    // libical's built-in list, which goes by names such as Europe/London, does not hold.
    if (icaltimezone* own = icalcomponent_get_timezone(calendar_, tzid)) return own;
    return icaltimezone_get_builtin_timezone(tzid);
  }

  icaltimetype dutch(icaltimetype t, icaltimezone* zone) const {
    // A date without a time has nothing to shift; treating it as midnight in another zone could
    // move it to a neighbouring day.
    if (t.is_date) return t;
    icaltimezone_convert_time(&t, zone, amsterdam_);
    return t;
  }

  icalcomponent* calendar_;
  icaltimezone* amsterdam_;
};

TEST(RoosterOracle, EveryFixtureGivesLibicalsOccurrencesAndDutchStartTimes) {
  // Counts compared occurrences, so that the check at the end fails if the fixtures ever yield
  // next to nothing.
  int checked = 0;
  for (const char* name : {"outlook.ics", "google.ics", "iana.ics", "school.ics"}) {
    SCOPED_TRACE(name);
    const QString text = fixture(name);
    const RoosterFeed feed = parseRooster(text, kNow);
    std::map<QString, QString> ours;  // key -> moment
    for (const RoosterEvent& e : feed.events) ours[e.key] = e.moment();

    Oracle oracle(icalparser_parse_string(text.toUtf8().constData()));
    ASSERT_TRUE(oracle.calendar_);
    ASSERT_TRUE(oracle.amsterdam_);
    // Occurrences an override moves or cancels are the override's.
    std::set<QString> overridden;
    // This pass must finish before any event is expanded, since an override may stand after the
    // event it changes. The moment it replaces is turned into Dutch time first, as the reader's
    // keys are in Dutch time too.
    for (icalcomponent* e = icalcomponent_get_first_component(oracle.calendar_, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(oracle.calendar_, ICAL_VEVENT_COMPONENT)) {
      icalproperty* rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
      if (!rid) continue;
      bool skip = false;
      const icaltimetype t = icalproperty_get_recurrenceid(rid);
      overridden.insert(QString::fromUtf8(icalcomponent_get_uid(e)) + '#' +
                        keyText(oracle.dutch(t, oracle.zoneOf(rid, t, &skip))));
    }

    for (icalcomponent* e = icalcomponent_get_first_component(oracle.calendar_, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(oracle.calendar_, ICAL_VEVENT_COMPONENT)) {
      if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) continue;
      const QString uid = QString::fromUtf8(icalcomponent_get_uid(e));
      SCOPED_TRACE(uid.toStdString());
      icalproperty* startProp = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
      const icaltimetype start = icalproperty_get_dtstart(startProp);
      bool skip = false;
      icaltimezone* zone = oracle.zoneOf(startProp, start, &skip);
      if (skip) {
        EXPECT_FALSE(ours.count(uid)) << "a zone outside the table is left out";
        continue;
      }
      ASSERT_TRUE(zone);
      icalproperty* ruleProp = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY);
      // Without a rule the reader's key is the bare uid; occurrences of a rule add '#' and their
      // original moment.
      if (!ruleProp) {
        ASSERT_TRUE(ours.count(uid));
        EXPECT_EQ(ours[uid], momentText(oracle.dutch(start, zone)));
        ++checked;
        continue;
      }
      // The iterator below expands the rule alone, so excluded dates have to be taken out by hand.
      // A property may occur several times, hence the loop.
      std::set<QString> excluded;
      for (icalproperty* x = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); x;
           x = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_exdate(x);
        excluded.insert(keyText(oracle.dutch(t, oracle.zoneOf(x, t, &skip))));
      }
      std::map<QString, QString> expected;
      // The rule runs in the event's own zone and each result is converted afterwards. Converting
      // the start first would give wrong times where the two zones change their clocks
      // differently, as with a weekly event in UTC.
      icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(ruleProp), start);
      ASSERT_TRUE(it);
      for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        const icaltimetype d = oracle.dutch(t, zone);
        // Occurrences come in ascending order, so the first one past the limit ends the loop,
        // which a rule without end needs. The limit is the reader's: 366 days after 1 January 2024
        // is 1 January 2025, and that day itself still counts.
        if (QDate(d.year, d.month, d.day) > kNow.date().addDays(366)) break;
        const QString key = uid + '#' + keyText(d);
        if (excluded.count(keyText(d)) || overridden.count(key)) continue;
        expected[key] = momentText(d);
      }
      // Freed ahead of the assertions below, which leave the function when they fail.
      icalrecur_iterator_free(it);
      std::map<QString, QString> mine;
      for (const auto& [key, moment] : ours) {
        // The '#' in the prefix keeps out a longer uid that merely begins with this one.
        if (key.startsWith(uid + '#') && !overridden.count(key)) mine[key] = moment;
      }
      EXPECT_EQ(mine, expected);
      // Two empty maps would be equal and prove nothing.
      ASSERT_FALSE(expected.empty());
      checked += static_cast<int>(expected.size());
    }
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace vamsu::app
