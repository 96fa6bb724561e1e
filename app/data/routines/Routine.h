#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/data/focusmodel/Moment.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A weekly routine lock as the app side mirrors it: from a minute of the day
// (0..1439) to another, or until the user touches out, on some weekdays
// (1 = Monday .. 7 = Sunday). The routines themselves live in the lock
// core; the app reads them from the lock state and sends them back whole.
enum class RoutineProblem { sameTimes, tooShort, noDays };

// The local zone's offset from UTC, in seconds, at an instant (seconds since
// 1970); the routines' wall-clock arithmetic asks nothing else of the zone.
using ZoneOffset = std::function<std::int64_t(std::int64_t instant)>;
// The offset of the system's zone.
std::int64_t localZoneOffset(std::int64_t instant);

class Routine {
 public:
  static constexpr int kMaxRoutines = 5;

  // `begin` and `end` are held to 0..1439; only days 1..7 stay.
  Routine(int begin, const std::set<int>& days, std::optional<int> end = std::nullopt, bool on = true);

  int begin() const { return begin_; }
  std::optional<int> end() const { return end_; }  // none: until touch-out
  const std::set<int>& days() const { return days_; }
  bool on() const { return on_; }

  // A routine map of the lock state, or none: "begin" (and "einde" unless
  // "totTik" is true) must be whole numbers of minutes in 0..1439, even when
  // written with a fraction of zero; "dagen" keeps its numbers, truncated;
  // "aan" must be true for a routine that is on.
  static std::optional<Routine> fromMap(const Json& value);
  // The first five routines of a list that can be read; nothing else.
  static std::vector<Routine> listFrom(const Json& value);

  // {"begin", "einde" or "totTik": true, "dagen" ascending, "aan"}, as the
  // lock core takes it.
  Json toMap() const;

  // The first problem that keeps it from being sent: a window of no or
  // under 15 minutes (counted across midnight), or no days.
  std::optional<RoutineProblem> problem() const;
  // On and without a problem: only such a routine ever begins.
  bool counts() const { return on_ && !problem(); }
  // The lock core holds at most five.
  static bool canAdd(const std::vector<Routine>& routines) { return routines.size() < kMaxRoutines; }

  // The earliest moment after `now` at which one of the first five begins;
  // a begin in a skipped hour is the first instant after the jump, one in a
  // repeated hour the earlier of the two.
  static std::optional<Moment> nextBegin(const std::vector<Routine>& routines, Moment now,
                                         const ZoneOffset& offset = localZoneOffset);

  // "09:00–17:00", or "vanaf 22:00".
  QString timesLabel() const;
  // "elke dag", or the days in runs ("ma–wo, vr, za"); empty without days.
  QString daysLabel() const;
  QString label() const;
  // What the settings row says of a list: "Geen", "Uit", one label, or a count.
  static QString summary(const std::vector<Routine>& routines);
  // "Weer op slot vandaag 07:00", or with the day's short name.
  static QString relockLabel(Moment at, Moment now);
  // The seven short day names of the current language, Monday first,
  // without dots.
  static QStringList dayNames();
  // The full day name of 1..7.
  static QString fullDayName(int day);
  // The clock text of a minute of the day.
  static QString clockText(int minutes);
  QString debugText() const;

  bool operator==(const Routine&) const = default;

 private:
  int begin_;
  std::optional<int> end_;
  std::set<int> days_;
  bool on_;
};

}  // namespace vamsu::app
