/*
 * Reads an iCalendar text into a flat list of events in Dutch time. parseRooster joins folded
 * lines, gathers the properties of each VEVENT and has rawOf turn them into a Raw, which becomes
 * an override if it has a RECURRENCE-ID and a master otherwise. Masters are placed first, with
 * repeat spelling out their rules, and overrides then replace or delete single occurrences by key,
 * so the passes can't be swapped. An event that can't be read is left out, but a text without a
 * calendar or one cut short throws.
 */
#include "app/data/rooster/RoosterReader.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace vamsu::app {
namespace {

// One content line.
struct Prop {
  // In upper case and without a group prefix, so lookups need one spelling.
  QString name;
  QHash<QString, QString> params;
  // Still escaped as in the feed; plain undoes that for the text fields.
  QString value;
};

// Zone groups, each a whole-hour shift from Dutch time; UTC follows the
// Dutch summer-time rule instead.
enum class Zone { Dutch, West, East, Utc };

// The hours to add to reach Dutch time: 09:00 in London is 10:00, 09:00 in Helsinki is 08:00. Utc
// has no fixed shift and is handled in Time::dutch before this is called.
int shiftOf(Zone zone) {
  switch (zone) {
    case Zone::West: return 1;
    case Zone::East: return -1;
    default: return 0;
  }
}

// A wall-clock date and time, its zone, and whether it is a whole day.
// Held in a QDateTime of UTC spec only for its calendar arithmetic.
struct Time {
  QDateTime wall;
  Zone zone = Zone::Dutch;
  bool allDay = false;
  QDateTime dutch() const;
};

using Props = std::map<QString, std::vector<Prop>>;

// One VEVENT as read, with its times still in their own zones and its rule unexpanded. Unless it
// is cancelled, rawOf guarantees a start and a title, and the code that dereferences start relies
// on that.
struct Raw {
  QString uid, title, kind, text;
  std::optional<QString> location;
  std::optional<QString> rule;
  std::optional<Time> start;
  std::optional<qint64> durationSeconds;
  bool cancelled = false;
  // Only notes that extra dates were listed; parseRooster makes no events from such a master.
  bool rdate = false;
  std::optional<Time> recurrenceId;
  std::set<QString> excludedTimes;  // yyyy-MM-ddTHH:mm, Dutch
  std::set<QString> excludedDates;  // yyyy-MM-dd
};

QDate lastSunday(int year, int month) {
  const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
  // Qt numbers Sunday 7, and 7 % 7 steps back zero days. 31 October 2024 is a Thursday, 4, so the
  // answer is the 27th.
  return last.addDays(-(last.dayOfWeek() % 7));
}

QDateTime dutchTime(const QDateTime& utc) {
  const int year = utc.date().year();
  const QDateTime from(lastSunday(year, 3), QTime(1, 0), Qt::UTC);
  const QDateTime to(lastSunday(year, 10), QTime(1, 0), Qt::UTC);
  // Both changes fall at 01:00 UTC, and the end is exclusive. 08:00 UTC becomes 10:00 in July and
  // 09:00 in January.
  const bool summer = utc >= from && utc < to;
  return utc.addSecs(summer ? 7200 : 3600);
}

QDateTime Time::dutch() const {
  // A whole day is never shifted, as that could move it to another date.
  if (allDay) return QDateTime(wall.date(), QTime(0, 0), Qt::UTC);
  if (zone == Zone::Utc) return dutchTime(wall);
  return wall.addSecs(3600 * shiftOf(zone));
}

// Answers none for an unknown name, and timeOf then gives up the whole time instead of assuming a
// zone.
std::optional<Zone> zoneOf(const QString& name) {
  static const std::vector<std::pair<Zone, QStringList>> table{
      {Zone::Utc, {"utc", "etc/utc", "gmt", "etc/gmt", "atlantic/reykjavik", "greenwich standard time"}},
      {Zone::Dutch,
       {"europe/amsterdam", "europe/berlin", "europe/brussels", "europe/paris", "europe/luxembourg", "europe/madrid",
        "europe/rome", "europe/vienna", "europe/zurich", "europe/stockholm", "europe/oslo", "europe/copenhagen",
        "europe/prague", "europe/warsaw", "europe/budapest", "cet", "met", "w. europe standard time",
        "romance standard time", "central europe standard time", "central european standard time"}},
      {Zone::West, {"europe/london", "europe/dublin", "europe/lisbon", "gmt standard time"}},
      {Zone::East,
       {"europe/helsinki", "europe/athens", "europe/sofia", "europe/bucharest", "europe/riga", "europe/tallinn",
        "europe/vilnius", "fle standard time", "gtb standard time"}},
  };
  const QString key = name.trimmed().toLower();
  for (const auto& [zone, names] : table) {
    for (const QString& n : names) {
      // A prefixed name ("/citadel/europe/amsterdam") counts too.
      if (key == n || key.endsWith(QLatin1Char('/') + n)) return zone;
    }
  }
  return std::nullopt;
}

// Reads "20240305", "20240305T0900" and "20240305T090000Z". A date alone is a whole day; for the
// rest a closing Z beats the TZID parameter, and the fallback counts only when both are absent.
std::optional<Time> timeOf(const QString& value, const QHash<QString, QString>& params, Zone fallback) {
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:T(\\d{2})(\\d{2})(\\d{2})?)?(Z)?$"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = pattern.match(value.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  // The pattern only counts digits, so 20240230 gets this far and is refused here.
  if (!date.isValid()) return std::nullopt;
  const bool hasHour = m.capturedLength(4) > 0;
  const int h = hasHour ? m.captured(4).toInt() : 0;
  const int mi = hasHour ? m.captured(5).toInt() : 0;
  const int s = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  Time t;
  t.wall = QDateTime(date, QTime(h, mi, s), Qt::UTC);
  if (!hasHour) {
    t.allDay = true;
    t.zone = Zone::Dutch;
  } else if (m.capturedLength(7) > 0) {
    t.zone = Zone::Utc;
  } else if (params.contains(QStringLiteral("TZID"))) {
    const auto zone = zoneOf(params.value(QStringLiteral("TZID")));
    if (!zone) return std::nullopt;
    t.zone = *zone;
  } else {
    t.zone = fallback;
  }
  return t;
}

// A run of digits from a feed as a whole number, held at the largest one
// when it is longer: a feed may write any number of digits.
qint64 saturatedWhole(QStringView digits) {
  // An empty run gives 0, which durationOf needs for the units a feed leaves out. Callers pass
  // digits only.
  constexpr qint64 most = std::numeric_limits<qint64>::max();
  qint64 n = 0;
  for (const QChar c : digits) {
    const int digit = c.digitValue();
    // Tested before the multiplication, so that n * 10 + digit below can't overflow.
    if (n > (most - digit) / 10) return most;
    n = n * 10 + digit;
  }
  return n;
}

// The duration in seconds; none for a negative one and for one whose
// seconds do not fit (counted as no end, as a negative one is).
std::optional<qint64> durationOf(const QString& value) {
  static const QRegularExpression pattern(
      QStringLiteral("^([+-])?P(?:(\\d+)W)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"),
      QRegularExpression::CaseInsensitiveOption);
  const auto m = pattern.match(value.trimmed());
  if (!m.hasMatch() || m.captured(1) == QStringLiteral("-")) return std::nullopt;
  // Weeks, days, hours, minutes and seconds, by their capture.
  constexpr qint64 unitSeconds[] = {0, 0, 7 * 86400, 86400, 3600, 60, 1};
  // "PT1H30M" adds 3600 and 1800 to 5400; "P1DT2H" gives 86400 + 7200 = 93600. A bare "P" counts
  // as 0, for which eventOf sets no end.
  qint64 seconds = 0;
  for (int group = 2; group <= 6; ++group) {
    qint64 part = 0;
    if (__builtin_mul_overflow(saturatedWhole(m.capturedView(group)), unitSeconds[group], &part) ||
        __builtin_add_overflow(seconds, part, &seconds)) {
      return std::nullopt;
    }
  }
  return seconds;
}

// Undoes the escapes of a text value: "\n" and "\N" become a space and any other escaped character
// stands for itself, so "zaal 1\, 2" reads "zaal 1, 2". White space is then trimmed and runs of it
// become one space.
QString plain(const QString& raw) {
  QString out;
  for (int i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
      const QChar next = raw[++i];
      out += next == QLatin1Char('n') || next == QLatin1Char('N') ? QChar(QLatin1Char(' ')) : next;
    } else {
      out += c;
    }
  }
  return out.simplified();
}

// Joins a line that starts with a space or tab to the one before, without that first character:
// "SUMMARY:Wis" and " kunde" become "SUMMARY:Wiskunde". Empty lines are skipped and do not
// interrupt a folded one.
std::vector<QString> unfold(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  std::vector<QString> lines;
  for (const QString& line : text.split(breaks)) {
    if (line.isEmpty()) continue;
    if ((line[0] == QLatin1Char(' ') || line[0] == QLatin1Char('\t')) && !lines.empty()) {
      lines.back() += line.mid(1);
    } else {
      lines.push_back(line);
    }
  }
  return lines;
}

// Splits a line such as item1.DTSTART;TZID="Europe/Paris":20240305T090000 into the name DTSTART,
// the parameter TZID and the value after the colon. The index i only moves forward, and a line
// that breaks this form gives none.
std::optional<Prop> propOf(const QString& line) {
  int i = 0;
  const int n = line.size();
  while (i < n && line[i] != QLatin1Char(';') && line[i] != QLatin1Char(':')) ++i;
  if (i == 0 || i == n) return std::nullopt;
  Prop prop;
  QString name = line.left(i);
  prop.name = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toUpper();
  if (prop.name.isEmpty()) return std::nullopt;
  while (i < n && line[i] == QLatin1Char(';')) {
    const int from = ++i;
    while (i < n && line[i] != QLatin1Char('=') && line[i] != QLatin1Char(':') && line[i] != QLatin1Char(';')) ++i;
    if (i == n || line[i] != QLatin1Char('=')) return std::nullopt;
    const QString key = line.mid(from, i - from).toUpper();
    ++i;
    QString value;
    // A quoted value may hold colons and semicolons, so it runs to the closing quote instead of
    // the next separator.
    if (i < n && line[i] == QLatin1Char('"')) {
      const int close = line.indexOf(QLatin1Char('"'), i + 1);
      if (close < 0) return std::nullopt;
      value = line.mid(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const int start = i;
      while (i < n && line[i] != QLatin1Char(';') && line[i] != QLatin1Char(':')) ++i;
      value = line.mid(start, i - start);
    }
    prop.params.insert(key, value);  // a later one replaces an earlier one
  }
  // Also catches stray characters after a closing quote, which end the loop above without a colon.
  if (i >= n || line[i] != QLatin1Char(':')) return std::nullopt;
  prop.value = line.mid(i + 1);
  return prop;
}

// The first line of a name counts when there are more. The pointer leads into props and is valid
// only while those live unchanged.
const Prop* firstOf(const Props& props, const char* name) {
  const auto it = props.find(QString::fromLatin1(name));
  return it == props.end() || it->second.empty() ? nullptr : &it->second.front();
}

QString kindOf(const QString& title, const QString& categories) {
  static const std::vector<std::pair<QString, QStringList>> kinds{
      {"exam",
       {"tentamen", "hertentamen", "deeltentamen", "deeltoets", "toets", "exam", "examination", "midterm", "resit",
        "herkansing"}},
      {"lab", {"lab", "labs", "practicum", "practical"}},
      {"practice",
       {"werkcollege", "instructie", "instruction", "tutorial", "werkgroep", "seminar", "exercise", "exercises"}},
      {"lecture", {"hoorcollege", "college", "lecture", "lectures"}},
  };
  // Compiled once, on the first call. The marks around the words demand that no letter, digit or
  // underscore touches them, so "werkcollege" does not match "college" and stays a practice.
  static const std::vector<std::pair<QString, QRegularExpression>> patterns = [] {
    std::vector<std::pair<QString, QRegularExpression>> out;
    for (const auto& [kind, words] : kinds) {
      out.emplace_back(kind, QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}_])(?:") + words.join('|') +
                                                QStringLiteral(")(?![\\p{L}\\p{N}_])")));
    }
    return out;
  }();
  // The title is tried against all kinds before the categories are, and the kinds go in table
  // order: "Tentamen practicum" is an exam, and the title "Practicum" with the category "Exam" is
  // a lab.
  for (const QString& text : {title.toLower(), categories.toLower()}) {
    for (const auto& [kind, pattern] : patterns) {
      if (pattern.match(text).hasMatch()) return kind;
    }
  }
  return QStringLiteral("other");
}

// Without seconds, so excluded times and occurrence keys match to the minute.
QString minuteKey(const QDateTime& dutch) { return dutch.toString(QStringLiteral("yyyy-MM-ddTHH:mm")); }
QString dateKey(const QDateTime& dutch) { return dutch.toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<Raw> rawOf(const Props& props) {
  Raw raw;
  const Prop* uid = firstOf(props, "UID");
  if (!uid || uid->value.trimmed().isEmpty()) return std::nullopt;
  raw.uid = uid->value.trimmed();
  if (const Prop* status = firstOf(props, "STATUS")) {
    raw.cancelled = status->value.trimmed().toUpper() == QStringLiteral("CANCELLED");
  }
  if (const Prop* start = firstOf(props, "DTSTART")) raw.start = timeOf(start->value, start->params, Zone::Dutch);
  // Times without a zone of their own follow the start's zone, so an end or an excluded time in
  // the same event lines up with it.
  const Zone fallback = raw.start ? raw.start->zone : Zone::Dutch;
  if (const Prop* rid = firstOf(props, "RECURRENCE-ID")) {
    raw.recurrenceId = timeOf(rid->value, rid->params, fallback);
    // Without this return the event would pass for a master and could take the place of the real
    // one.
    if (!raw.recurrenceId) return std::nullopt;
  }
  const Prop* summary = firstOf(props, "SUMMARY");
  raw.title = summary ? plain(summary->value) : QString();
  // A cancelled event needs no start or title, since it only removes something by key.
  if (!raw.cancelled && (!raw.start || raw.title.isEmpty())) return std::nullopt;
  if (raw.start && !raw.start->allDay) {
    std::optional<Time> end;
    if (const Prop* e = firstOf(props, "DTEND")) end = timeOf(e->value, e->params, fallback);
    // Both sides are turned into Dutch time first, so a start and end in different zones still
    // give the right length. DURATION counts only when DTEND is absent, unreadable or a whole day.
    if (end && !end->allDay) {
      raw.durationSeconds = raw.start->dutch().secsTo(end->dutch());
    } else if (const Prop* d = firstOf(props, "DURATION")) {
      raw.durationSeconds = durationOf(d->value);
    }
  }
  if (const auto it = props.find(QStringLiteral("EXDATE")); it != props.end()) {
    for (const Prop& line : it->second) {
      for (const QString& part : line.value.split(QLatin1Char(','))) {
        const auto t = timeOf(part, line.params, fallback);
        if (!t) continue;
        // An excluded date strikes every occurrence on that day, an excluded time only the one at
        // that minute. Parts that can't be read are passed over.
        if (t->allDay) {
          raw.excludedDates.insert(dateKey(t->wall));
        } else {
          raw.excludedTimes.insert(minuteKey(t->dutch()));
        }
      }
    }
  }
  QStringList categories;
  if (const auto it = props.find(QStringLiteral("CATEGORIES")); it != props.end()) {
    for (const Prop& line : it->second) categories << plain(line.value);
  }
  const QString cats = categories.join(QLatin1Char(' '));
  if (const Prop* location = firstOf(props, "LOCATION")) {
    const QString text = plain(location->value);
    if (!text.isEmpty()) raw.location = text;
  }
  raw.kind = kindOf(raw.title, cats);
  const Prop* description = firstOf(props, "DESCRIPTION");
  // The categories and description together form the text in which the merge looks for course
  // codes after the title.
  raw.text = (cats + QLatin1Char(' ') + (description ? plain(description->value) : QString())).trimmed();
  if (const Prop* rule = firstOf(props, "RRULE")) raw.rule = rule->value;
  raw.rdate = props.count(QStringLiteral("RDATE")) > 0;
  return raw;
}

// The occurrences of a master's rule, in Dutch time; none when the rule is
// not one this reader follows.
std::optional<std::vector<QDateTime>> repeat(const Raw& raw, const QDate& limit) {
  QMap<QString, QString> parts;
  for (const QString& part : raw.rule->split(QLatin1Char(';'))) {
    const int eq = part.indexOf(QLatin1Char('='));
    if (eq < 1) continue;
    parts.insert(part.left(eq).trimmed().toUpper(), part.mid(eq + 1).trimmed().toUpper());
  }
  static const QStringList known{"FREQ", "INTERVAL", "COUNT", "UNTIL", "BYDAY", "WKST"};
  // One part outside this list rejects the whole rule, because ignoring it would yield wrong
  // dates. parseRooster then leaves the series out.
  for (const QString& key : parts.keys()) {
    if (!known.contains(key)) return std::nullopt;
  }
  const QString freq = parts.value(QStringLiteral("FREQ"));
  if (freq != QStringLiteral("DAILY") && freq != QStringLiteral("WEEKLY")) return std::nullopt;
  // Any whole number above 0, however many digits it has.
  const auto wholeAbove0 = [](const QString& text) -> std::optional<qint64> {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    const qint64 n = saturatedWhole(text);
    if (n < 1) return std::nullopt;
    return n;
  };
  qint64 interval = 1;
  if (parts.contains(QStringLiteral("INTERVAL"))) {
    const auto i = wholeAbove0(parts.value(QStringLiteral("INTERVAL")));
    if (!i) return std::nullopt;
    interval = *i;
  }
  // Bounds the walk when the rule gives no COUNT of its own.
  qint64 count = 40000;
  if (parts.contains(QStringLiteral("COUNT"))) {
    const auto c = wholeAbove0(parts.value(QStringLiteral("COUNT")));
    if (!c) return std::nullopt;
    count = *c;
  }
  std::optional<Time> until;
  if (parts.contains(QStringLiteral("UNTIL"))) {
    // An UNTIL without a Z is read in the zone of the start.
    until = timeOf(parts.value(QStringLiteral("UNTIL")), {}, raw.start->zone);
    if (!until) return std::nullopt;
  }
  std::vector<int> days;
  if (parts.contains(QStringLiteral("BYDAY"))) {
    if (freq != QStringLiteral("WEEKLY")) return std::nullopt;
    static const QStringList names{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    for (const QString& d : parts.value(QStringLiteral("BYDAY")).split(QLatin1Char(','))) {
      const int index = names.indexOf(d.trimmed());
      if (index < 0) return std::nullopt;
      // Monday is 1 and Sunday 7, as in QDate::dayOfWeek.
      days.push_back(index + 1);
    }
    // The first day of the week matters only when weeks are skipped, and the walk below counts
    // weeks from Monday.
    if (interval > 1 && parts.value(QStringLiteral("WKST"), QStringLiteral("MO")) != QStringLiteral("MO")) {
      return std::nullopt;
    }
    // The days must ascend without doubles: take ends the whole walk at the first date too late,
    // and each call uses up one of COUNT.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
  }

  std::vector<QDateTime> out;
  qint64 taken = 0;
  const Time& start = *raw.start;
  // Answers false once the walk is over.
  const auto take = [&](const QDateTime& wall) {
    if (taken >= count) return false;
    // Counted before the exclusions are looked at, so COUNT=3 with one excluded date gives two
    // events.
    ++taken;
    Time candidate = start;
    // The steps are made on the event's own clock and each is converted separately. A series at
    // 09:00 UTC therefore falls at 10:00 Dutch time in winter and at 11:00 in summer.
    candidate.wall = wall;
    const QDateTime dutch = candidate.dutch();
    if (until) {
      // UNTIL is inclusive: as a date it covers that whole day, as a time also an occurrence at
      // exactly that moment.
      const bool after = until->allDay ? dutch.date() > until->wall.date() : dutch > until->dutch();
      if (after) return false;
    }
    if (dutch.date() > limit) return false;
    if (!raw.excludedTimes.count(minuteKey(dutch)) && !raw.excludedDates.count(dateKey(dutch))) {
      out.push_back(dutch);
    }
    return true;
  };
  // Past this many days from the start every candidate's Dutch date is after
  // the limit: the walk ends there, before a large interval's steps could
  // leave the range of whole numbers.
  const qint64 reach = std::max<qint64>(start.wall.date().daysTo(limit), 0) + 2;
  if (days.empty()) {
    // The interval is cut to just beyond reach, which leaves the result the same and keeps the
    // sums small. With a reach of 10, a huge daily interval becomes 11 and a weekly one (10 / 7 +
    // 1) * 7 = 14, so only the start is visited.
    const qint64 step = freq == QStringLiteral("DAILY") ? std::min(interval, reach + 1)
                                                        : std::min(interval, reach / 7 + 1) * 7;
    for (qint64 offset = 0; offset <= reach; offset += step) {
      if (!take(start.wall.addDays(offset))) break;
    }
    return out;
  }
  const QDate first = start.wall.date();
  // A start whose weekday is not in BYDAY still is the first occurrence and counts towards COUNT.
  // A start on a listed day is left to the loop, so it is not taken twice.
  if (std::find(days.begin(), days.end(), first.dayOfWeek()) == days.end() && !take(start.wall)) return out;
  // For a start on Wednesday 6 March 2024 this is the 4th. With BYDAY=MO,FR the first week then
  // offers the 4th, skipped below without counting as it lies before the start, and the 8th.
  const QDate monday = first.addDays(1 - first.dayOfWeek());
  // The loop runs to week reach / 7 + 1 at most, so a step cut to one more than that still ends it
  // after the first week.
  const qint64 weekStep = std::min(interval, reach / 7 + 2);
  for (qint64 week = 0; week * 7 <= reach + 7; week += weekStep) {
    for (int day : days) {
      const QDate date = monday.addDays(week * 7 + day - 1);
      if (date < first) continue;
      if (!take(QDateTime(date, start.wall.time(), Qt::UTC))) return out;
    }
  }
  return out;
}

// Builds the event for one Dutch moment. The start is looked at only to tell a whole day, which
// gets no start or end time.
RoosterEvent eventOf(const Raw& raw, const QDateTime& moment, const QString& key) {
  RoosterEvent e;
  e.key = key;
  e.title = raw.title;
  e.date = dateKey(moment);
  const bool allDay = raw.start && raw.start->allDay;
  if (!allDay) e.start = moment.toString(QStringLiteral("HH:mm:ss"));
  // A day or more never ends on the same date; nor is it added, as the
  // calendar's arithmetic has its own range.
  if (!allDay && raw.durationSeconds && *raw.durationSeconds < 86400) {
    const QDateTime end = moment.addSecs(*raw.durationSeconds);
    // An end is given only when it lies later on the same date: 23:00 plus two hours has none, nor
    // has a length of zero or less.
    if (end > moment && end.date() == moment.date()) e.end = end.toString(QStringLiteral("HH:mm:ss"));
  }
  e.location = raw.location;
  e.kind = raw.kind;
  e.text = raw.text;
  return e;
}

// Gives "uid#2024-03-05T09:00", or "uid#2024-03-05" for a whole day. Masters and overrides must
// build their keys the same way, or an override would not find its occurrence.
QString occurrenceKey(const QString& uid, const QDateTime& dutch, bool allDay) {
  return uid + QLatin1Char('#') + (allDay ? dateKey(dutch) : minuteKey(dutch));
}

}  // namespace

// A whole day counts as midnight, which keeps these texts comparable with timed ones.
QString RoosterEvent::moment() const { return date + QLatin1Char(' ') + start.value_or(QStringLiteral("00:00:00")); }

RoosterFeed parseRooster(const QString& text, const QDateTime& now) {
  const std::vector<QString> lines = unfold(text);
  const auto hasLine = [&](const char* wanted) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& l) { return l.trimmed().toUpper() == QLatin1String(wanted); });
  };
  if (!hasLine("BEGIN:VCALENDAR")) throw RoosterFormatError("Geen agenda");
  // A calendar that begins but never ends was cut off, which is told apart from a text that is no
  // calendar.
  if (!hasLine("END:VCALENDAR")) throw RoosterIncomplete();

  std::vector<Raw> masters;
  std::set<QString> masterUids;
  std::vector<Raw> overrides;
  std::optional<Props> open;
  std::optional<QString> nested;
  for (const QString& line : lines) {
    const auto prop = propOf(line);
    if (!prop) continue;
    const bool begin = prop->name == QStringLiteral("BEGIN");
    const bool end = prop->name == QStringLiteral("END");
    const QString what = prop->value.trimmed().toUpper();
    if (!open) {
      if (begin && what == QStringLiteral("VEVENT")) open.emplace();
      continue;
    }
    if (nested) {
      // Parts inside an event, such as a VALARM, are skipped up to their own END; their
      // DESCRIPTION would otherwise be taken for the event's.
      if (end && what == *nested) nested.reset();
      continue;
    }
    if (begin) {
      nested = what;
    } else if (end && what == QStringLiteral("VEVENT")) {
      if (auto raw = rawOf(*open)) {
        if (raw->recurrenceId) {
          overrides.push_back(std::move(*raw));
        } else if (masterUids.insert(raw->uid).second) {
          masters.push_back(std::move(*raw));
        }
      }
      open.reset();
    } else {
      (*open)[prop->name].push_back(*prop);
    }
  }
  // An event still open after the last line also means a broken text, even though the calendar's
  // end was seen.
  if (open) throw RoosterIncomplete();

  // A deleted event leaves an empty slot, so the positions in index stay right and the order is
  // kept until the slots are skipped at the end.
  std::vector<std::optional<RoosterEvent>> events;
  QHash<QString, std::size_t> index;
  const auto put = [&](RoosterEvent e) {
    const auto it = index.find(e.key);
    if (it != index.end() && events[*it]) {
      // An event with a known key takes the old one's slot, so keys stay unique in the result.
      events[*it] = std::move(e);
    } else {
      index.insert(e.key, events.size());
      events.push_back(std::move(e));
    }
  };
  const QDate limit = now.date().addDays(366);
  std::set<QString> singles;
  for (const Raw& raw : masters) {
    // Events that occur once are keyed by the bare UID. Their overrides must use that same key,
    // which is what this set tells the second pass, for cancelled masters too.
    if (!raw.rule && !raw.rdate) singles.insert(raw.uid);
    if (raw.cancelled || raw.rdate) continue;
    if (!raw.rule) {
      put(eventOf(raw, raw.start->dutch(), raw.uid));
      continue;
    }
    const auto occurrences = repeat(raw, limit);
    if (!occurrences) continue;
    for (const QDateTime& at : *occurrences) put(eventOf(raw, at, occurrenceKey(raw.uid, at, raw.start->allDay)));
  }
  for (const Raw& raw : overrides) {
    // The key comes from the original moment, not the new start: a lesson moved from 09:00 to
    // 11:00 keeps its 09:00 key and so replaces the old one.
    const QString key = singles.count(raw.uid)
                            ? raw.uid
                            : occurrenceKey(raw.uid, raw.recurrenceId->dutch(), raw.recurrenceId->allDay);
    if (raw.cancelled) {
      const auto it = index.find(key);
      // Cancelling an occurrence that was never placed, for instance one past the limit, does
      // nothing.
      if (it != index.end()) {
        events[*it].reset();
        index.erase(it);
      }
      continue;
    }
    put(eventOf(raw, raw.start->dutch(), key));
  }
  RoosterFeed feed;
  for (auto& e : events) {
    if (e) feed.events.push_back(std::move(*e));
  }
  return feed;
}

}  // namespace vamsu::app
