#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace vamsu::app {

// One timetable event in Dutch local time.
struct RoosterEvent {
  QString key;                   // the uid, or uid "#" occurrence
  QString title;
  QString date;                  // YYYY-MM-DD
  std::optional<QString> start;  // HH:MM:SS; none for a whole day
  std::optional<QString> end;    // HH:MM:SS
  std::optional<QString> location;
  QString kind;                  // "exam", "lab", "practice", "lecture" or "other"
  QString text;                  // the categories and the description

  // The date, a blank and the start ("00:00:00" for a whole day).
  QString moment() const;
  bool operator==(const RoosterEvent&) const = default;
};

struct RoosterFeed {
  std::vector<RoosterEvent> events;
};

// A text that is no calendar at all ("Geen agenda").
class RoosterFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A calendar that ends too early: no "END:VCALENDAR", or an event left open.
class RoosterIncomplete : public std::runtime_error {
 public:
  RoosterIncomplete() : std::runtime_error("calendar cut short") {}
};

// Reads a timetable published in iCalendar form: single events, daily and
// weekly rules with excluded dates and overrides, cancelled events, and
// times in a fixed table of European zones (VTIMEZONE blocks are not read),
// all in Dutch local time. Rules stop 366 days after `now`'s date. What it
// cannot read is left out; the rest is used.
RoosterFeed parseRooster(const QString& text, const QDateTime& now);

}  // namespace vamsu::app
