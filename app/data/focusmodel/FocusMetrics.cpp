/*
 * Turns study rows into focus figures in two layers: free functions compute over any span of rows,
 * and the FocusMetrics methods pick rows from the store and pass them on. Rows of one session are
 * summed first, so the longest, average and count speak of sessions, not rows. The week and course
 * selections keep non-focus rows, since the free functions drop them. The week delta goes its own
 * way and sums the minutes of every row, focus or not.
 */
#include "app/data/focusmodel/FocusMetrics.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

// Minutes per session id, in order of first appearance.
std::vector<std::pair<QString, std::int64_t>> perSession(std::span<const StudyMinutes> rows) {
  // A session may be split over several rows; rows of 25 and 20 minutes with one id give a single
  // entry of 45. Reading sessionId unchecked relies on countsAsFocus passing only rows that have
  // one.
  std::vector<std::pair<QString, std::int64_t>> sessions;
  for (const StudyMinutes& row : rows) {
    if (!row.countsAsFocus()) continue;
    auto it = std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return s.first == *row.sessionId; });
    if (it == sessions.end()) {
      sessions.emplace_back(*row.sessionId, row.minutes);
    } else {
      it->second += row.minutes;
    }
  }
  return sessions;
}

// Minutes spread over the clock hours a row covers, in proportion to the
// time spent in each.
void spread(const StudyMinutes& row, std::array<double, 24>& hours) {
  const Moment start = row.start;
  Moment end = row.end.value_or(start);
  // A missing, backward or longer-than-a-day end is replaced by start plus the minutes. With zero
  // minutes that leaves end at start, so the loop is skipped and span never divides.
  if (!row.end || end <= start || between(start, end) > kDay) end = later(start, times(kMinute, row.minutes));
  const double span = double(between(start, end).count());
  Moment at = start;
  while (at < end) {
    const QDate day = localDateOf(at);
    const LocalClock clock = localClockOf(at);
    Moment boundary = localMoment(day, clock.hour + 1);
    // Around a clock change the next hour mark may not lie after `at`; stepping an hour instead
    // keeps the loop moving.
    if (boundary <= at) boundary = later(at, kHour);
    const Moment until = std::min(end, boundary);
    // For 30 minutes logged from 9:45 to 10:45, hour 9 gets 30 x 15/60 = 7.5 and hour 10 gets
    // 22.5.
    hours[std::size_t(clock.hour)] += double(row.minutes) * double(between(at, until).count()) / span;
    at = until;
  }
}

}  // namespace

std::optional<std::int64_t> longestOf(std::span<const StudyMinutes> rows) {
  const auto sessions = perSession(rows);
  if (sessions.empty()) return std::nullopt;
  return std::max_element(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
           return a.second < b.second;
         })->second;
}

std::optional<std::int64_t> averageOf(std::span<const StudyMinutes> rows) {
  const auto sessions = perSession(rows);
  if (sessions.empty()) return std::nullopt;
  double sum = 0;
  for (const auto& s : sessions) sum += double(s.second);
  // Sessions of 25 and 50 minutes average 37.5, which gives 38.
  return std::llround(sum / double(sessions.size()));
}

std::int64_t sessionCountOf(std::span<const StudyMinutes> rows) { return std::int64_t(perSession(rows).size()); }

std::vector<QDate> focusDaysOf(std::span<const StudyMinutes> rows) {
  // The set yields the days sorted and once each, as the binary search in streakOf needs.
  std::set<QDate> days;
  for (const StudyMinutes& row : rows) {
    if (row.countsAsFocus()) days.insert(localDateOf(row.start));
  }
  return {days.begin(), days.end()};
}

std::int64_t streakOf(std::span<const StudyMinutes> rows, Moment now) { return streakOf(focusDaysOf(rows), now); }

// Walks back one day at a time until a day without focus. focusDays must be in ascending order.
// With focus on Monday to Wednesday and none yet on Thursday, the walk starts at Wednesday and
// gives 3.
std::int64_t streakOf(const std::vector<QDate>& focusDays, Moment now) {
  const auto has = [&](const QDateTime& day) {
    return std::binary_search(focusDays.begin(), focusDays.end(), day.date());
  };
  // The streak stays alive through today until today's first session.
  QDateTime day = dateOf(now);
  if (!has(day)) day = addDays(day, -1);
  std::int64_t count = 0;
  while (has(day)) {
    ++count;
    day = addDays(day, -1);
  }
  return count;
}

std::optional<DayShape> dayShapeOf(std::span<const StudyMinutes> rows) {
  std::vector<const StudyMinutes*> kept;
  std::set<QString> sessions;
  for (const StudyMinutes& row : rows) {
    if (!row.countsAsFocus()) continue;
    kept.push_back(&row);
    sessions.insert(*row.sessionId);
  }
  // Distinct sessions count here, not rows, so one session split into five rows is not enough.
  if (sessions.size() <= 4) return std::nullopt;

  DayShape shape;
  for (const StudyMinutes* row : kept) spread(*row, shape.hours);
  std::array<double, 4> parts{};
  // Four parts of six hours: hour 13 falls in part 13 / 6 = 2. The cast below needs DayPart's
  // values to follow this order from 0.
  for (std::size_t h = 0; h < 24; ++h) parts[h / 6] += shape.hours[h];
  const auto largest = std::max_element(parts.begin(), parts.end());  // the first of equals
  if (!(*largest > 0)) return std::nullopt;
  shape.part = DayPart(largest - parts.begin());
  return shape;
}

std::vector<StudyMinutes> FocusMetrics::courseRows(const QString& courseId) const {
  // A copy, because the erase below must not touch the store's own list.
  std::vector<StudyMinutes> rows = store_.studyMinutes();
  std::erase_if(rows, [&](const StudyMinutes& row) { return row.courseId != courseId; });
  return rows;
}

std::vector<StudyMinutes> FocusMetrics::weekRows(Moment now) const {
  const QDate today = localDateOf(now);
  const QDate monday = mondayOf(dateOf(now)).date();
  // A local date is dear to find: rows days away from the week are passed
  // over on their moment alone (no zone moves a date by two days).
  const Moment from = earlier(localMoment(monday), std::chrono::hours(48));
  // Today ends about 24 hours after its midnight, so 72 hours leave the same two-day margin as at
  // the other end.
  const Moment to = later(localMoment(today), std::chrono::hours(72));
  std::vector<StudyMinutes> rows;
  for (const StudyMinutes& row : store_.studyMinutes()) {
    if (row.start < from || row.start > to) continue;
    const QDate day = localDateOf(row.start);
    if (day < monday || day > today) continue;
    rows.push_back(row);
  }
  return rows;
}

std::optional<DayShape> FocusMetrics::dayShapeAt(const QString& courseId) const {
  return dayShapeOf(courseRows(courseId));
}

std::optional<std::int64_t> FocusMetrics::longestFor(const QString& courseId) const {
  return longestOf(courseRows(courseId));
}

std::int64_t FocusMetrics::sessionsThisWeekAt(Moment now) const { return sessionCountOf(weekRows(now)); }

std::optional<std::int64_t> FocusMetrics::averageThisWeekAt(Moment now) const { return averageOf(weekRows(now)); }

std::optional<std::int64_t> FocusMetrics::longestThisWeekAt(Moment now) const { return longestOf(weekRows(now)); }

// The store already keeps the sorted focus days, so no rows are walked here.
std::int64_t FocusMetrics::streakAt(Moment now) const { return streakOf(store_.focusDays(), now); }

std::optional<std::int64_t> FocusMetrics::weekDeltaAt(Moment now) const {
  const QDateTime todayDate = dateOf(now);
  const QDate today = todayDate.date();
  const QDateTime mondayDate = mondayOf(todayDate);
  const QDate monday = mondayDate.date();
  const QDate lastMonday = addDays(mondayDate, -7).date();
  const QDate lastSunday = addDays(mondayDate, -1).date();
  const LocalClock clock = localClockOf(now);
  // Built from last week's date and today's clock time rather than by taking off 168 hours, so a
  // clock change in between does not move the hour.
  const Moment then = localMoment(addDays(todayDate, -7).date(), clock.hour, clock.minute, clock.second);

  std::int64_t thisWeek = 0;
  std::int64_t lastWeek = 0;
  double share = 0;
  const Moment from = earlier(localMoment(lastMonday), std::chrono::hours(48));
  const Moment to = later(localMoment(today), std::chrono::hours(72));
  for (const StudyMinutes& row : store_.studyMinutes()) {
    if (row.start < from || row.start > to) continue;
    const QDate day = localDateOf(row.start);
    if (monday <= day && day <= today) thisWeek += row.minutes;
    if (day < lastMonday || day > lastSunday) continue;
    // The whole week is summed only to learn whether it had minutes; the comparison itself uses
    // `share`.
    lastWeek += row.minutes;
    if (!(row.start < then)) continue;
    // A row still running at `then` counts in part: 60 minutes from 10:00 to 11:00, cut at 10:45,
    // add 60 x 2700/3600 = 45.
    const Moment end = row.end.value_or(later(row.start, times(kMinute, row.minutes)));
    if (end <= then) {
      share += double(row.minutes);
      continue;
    }
    // Under a second from start to end leaves nothing to share out.
    const std::int64_t whole = wholeSeconds(between(row.start, end));
    if (whole > 0) share += double(row.minutes) * double(wholeSeconds(between(row.start, then))) / double(whole);
  }
  // If last week's minutes all came after `then`, `share` is 0 and the delta is this week's full
  // sum.
  if (lastWeek == 0) return std::nullopt;
  const std::int64_t delta = thisWeek - std::llround(share);
  if (delta == 0) return std::nullopt;
  return delta;
}

}  // namespace vamsu::app
