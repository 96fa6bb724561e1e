/*
 * Folds a freshly read timetable into the study's "events" table and answers the edit, or none
 * when the table would stay as it is. The merge takes two passes: the first copies the existing
 * rows, leaves out those to be removed and notes the position of each kept key, and the second
 * updates or adds rows by way of those positions. Rows of other sources are copied as they are.
 * All moments are compared as text, which works because they share one fixed-width form with the
 * largest unit first.
 */
#include "app/data/rooster/RoosterMerge.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

std::optional<QString> textIn(const StudyRow& row, const char* key) {
  const Cell value = row[key];
  if (!value.isText()) return std::nullopt;
  return QString::fromUtf8(value.text().data(), static_cast<qsizetype>(value.text().size()));
}

// Gives the same form as RoosterEvent::moment, so that both can be compared with the window's
// start; "09:00" becomes "09:00:00". A row without a date starts with a space, sorts before the
// window and so is not removed for having left the feed.
QString rowMoment(const StudyRow& row) {
  const QString date = textIn(row, "date").value_or(QString());
  QString start = textIn(row, "start_time").value_or(QStringLiteral("00:00:00"));
  if (start.size() == 5) start += QStringLiteral(":00");
  return date + QLatin1Char(' ') + start;
}

// Times compare by their first five characters, so "09:00" equals
// "09:00:00".
QString clockKey(const std::optional<QString>& time) {
  if (!time) return {};
  return time->size() >= 5 ? time->left(5) : *time;
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

// Finds a course by its code as a separate word, so "ABC12" is not found in "ABC123". Courses
// whose trimmed code is shorter than three characters take no part.
struct CourseFinder {
  std::vector<std::pair<QRegularExpression, QString>> patterns;

  explicit CourseFinder(const Rows& courses) {
    std::vector<std::pair<QString, QString>> codes;
    for (const Row& row : courses) {
      const auto id = textIn(*row, "id");
      const auto code = textIn(*row, "code");
      if (!id || !code || code->trimmed().size() < 3) continue;
      codes.emplace_back(code->trimmed(), *id);
    }
    // Longer codes come first: with "MAT" and "MAT 1" in the table, the title "MAT 1 college" gets
    // the second. Codes of equal length keep the table's order.
    std::stable_sort(codes.begin(), codes.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [code, id] : codes) {
      patterns.emplace_back(QRegularExpression(QStringLiteral("(?<![A-Za-z0-9])") +
                                                   QRegularExpression::escape(code) +
                                                   QStringLiteral("(?![A-Za-z0-9])"),
                                               QRegularExpression::CaseInsensitiveOption),
                            id);
    }
  }

  std::optional<QString> of(const RoosterEvent& event) const {
    // All codes are tried on the title before the text, so a short code in the title beats a
    // longer one in the text.
    for (const QString* text : {&event.title, &event.text}) {
      for (const auto& [pattern, id] : patterns) {
        if (pattern.match(*text).hasMatch()) return id;
      }
    }
    return std::nullopt;
  }
};

}  // namespace

std::optional<QUrl> roosterUrl(const QString& link) {
  QString text = link.trimmed();
  static const QRegularExpression space(QStringLiteral("\\s"));
  if (text.isEmpty() || text.contains(space)) return std::nullopt;
  for (const char* scheme : {"webcals://", "webcal://", "http://"}) {
    if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
      text = QStringLiteral("https://") + text.mid(static_cast<int>(qstrlen(scheme)));
    }
  }
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().toLower() != QStringLiteral("https") || url.host().isEmpty()) return std::nullopt;
  return url;
}

std::optional<StudyEdit> mergeRooster(const Study& tables, const std::vector<RoosterEvent>& events,
                                      const QDateTime& now, std::int64_t nowMicros,
                                      const std::function<std::string()>& newId) {
  // An empty feed changes nothing; otherwise the coming timetable rows would all count as having
  // left it.
  if (tables.rows("programs").empty() || events.empty()) return std::nullopt;
  const QDate today = now.date();
  QString windowStart = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // The window starts at the first event or now, whichever is earlier, but not before midnight 30
  // days ago. On 2024-03-31 a feed from 2024-03-10 09:00 starts it there, and a feed from last
  // year starts it at 2024-03-01 00:00:00.
  for (const RoosterEvent& e : events) windowStart = std::min(windowStart, e.moment());
  windowStart = std::max(windowStart, today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")) +
                                          QStringLiteral(" 00:00:00"));
  const QString limit = today.addDays(366).toString(QStringLiteral("yyyy-MM-dd"));
  const std::string stamp = isoMoment(nowMicros);

  std::set<QString> feedKeys;
  for (const RoosterEvent& e : events) feedKeys.insert(e.key);
  const CourseFinder finder(tables.rows("courses"));

  Rows rows;
  std::map<QString, std::size_t> kept;
  std::size_t removed = 0;
  bool changed = false;
  for (const Row& row : tables.rows("events")) {
    const auto key = textIn(*row, "external_id");
    if (textIn(*row, "source") == QStringLiteral("rooster") && key) {
      // A row goes when its key was already kept, or when the feed lacks the key and the row falls
      // in the window. Older rows stay as history.
      if (kept.count(*key) || (!feedKeys.count(*key) && rowMoment(*row) >= windowStart)) {
        ++removed;
        continue;
      }
      // The position this row is about to get in the push below.
      kept[*key] = rows.size();
    }
    rows.push_back(row);
  }
  for (const RoosterEvent& e : events) {
    // An event outside the window leaves its row alone: it is not updated here, and its key in
    // feedKeys kept it in the first pass.
    if (e.moment() < windowStart || e.date > limit) continue;
    const auto course = finder.of(e);
    const auto at = kept.find(e.key);
    if (at == kept.end()) {
      Json row = Json::object();
      row["id"] = newId();
      row["created_at"] = stamp;
      row["course_id"] = textOrNull(course);
      row["title"] = e.title.toStdString();
      row["kind"] = e.kind.toStdString();
      row["date"] = e.date.toStdString();
      row["start_time"] = textOrNull(e.start);
      row["end_time"] = textOrNull(e.end);
      row["location"] = textOrNull(e.location);
      row["notes"] = nullptr;
      row["source"] = "rooster";
      row["external_id"] = e.key.toStdString();
      // Noted so that a second feed event with this key updates the new row instead of adding
      // another.
      kept[e.key] = rows.size();
      rows.push_back(makeRow(row));
      changed = true;
      continue;
    }
    const StudyRow& old = *rows[at->second];
    // The kind is not compared, and an existing row keeps its own kind and notes.
    const bool differs = textIn(old, "title") != e.title || textIn(old, "date") != e.date ||
                         clockKey(textIn(old, "start_time")) != clockKey(e.start) ||
                         clockKey(textIn(old, "end_time")) != clockKey(e.end) ||
                         textIn(old, "location") != e.location;
    // Only an absent course is filled in; one the row already has is never replaced.
    const bool fillCourse = course && !textIn(old, "course_id");
    if (!differs && !fillCourse) continue;
    Json row = old.json();
    if (differs) {
      row["title"] = e.title.toStdString();
      row["date"] = e.date.toStdString();
      row["start_time"] = textOrNull(e.start);
      row["end_time"] = textOrNull(e.end);
      row["location"] = textOrNull(e.location);
    }
    if (fillCourse) row["course_id"] = course->toStdString();
    row["updated_at"] = stamp;
    rows[at->second] = makeRow(row);
    changed = true;
  }
  if (!changed && removed == 0) return std::nullopt;
  Study next = tables;
  next.put("events", std::move(rows));
  return StudyEdit{removed, std::move(next)};
}

RoosterMerge roosterMerge(std::vector<RoosterEvent> events) {
  return [events = std::move(events)](const Study& tables, std::int64_t nowMicros,
                                      const std::function<std::string()>& newId) {
    // This is local time, so today and the window follow the machine's time zone.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMicros / 1000);
    return mergeRooster(tables, events, now, nowMicros, newId);
  };
}

}  // namespace vamsu::app
