/*
 * Gives focus tests a store they fill by hand: rows, courses and sessions are plain public
 * members, and the totals by week, day and course are worked out from the rows at each call.
 * Changing the rows therefore needs no further step before asking again. The methods that return
 * references keep their result in mutable members, so a repeated call for the same course rewrites
 * what an earlier reference shows.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "tests/support/FakeTime.h"
#include "app/data/focusmodel/FocusMetrics.h"
#include "app/data/focusmodel/FocusStore.h"
#include "app/l10n/Formats.h"

namespace vamsu::app::testing {

// A store of study rows, courses and running sessions held in memory.
class FakeFocusStore : public FocusStore {
 public:
  vamsu::testing::FakeTime time;
  std::vector<StudyMinutes> rows;
  std::vector<CourseGoal> courses;
  std::optional<FocusSession> own;
  std::optional<FocusSession> mirrored;

  // Hands out the member itself, so code that kept the clock sees later calls of setNow.
  const Clock& clock() const override { return time; }
  const std::vector<StudyMinutes>& studyMinutes() const override { return rows; }
  std::optional<CourseGoal> course(const QString& id) const override {
    const auto it = std::find_if(courses.begin(), courses.end(), [&](const CourseGoal& c) { return c.id == id; });
    if (it == courses.end()) return std::nullopt;
    return *it;
  }
  std::optional<FocusSession> ownSession() const override { return own; }
  std::optional<FocusSession> mirroredSession() const override { return mirrored; }
  std::int64_t minutesFor(const QString& courseId) const override {
    std::int64_t sum = 0;
    for (const StudyMinutes& row : rows) {
      if (row.courseId == courseId) sum += row.minutes;
    }
    return sum;
  }
  const std::map<QDateTime, std::int64_t>& weekMinutesOf(const QString& courseId) const override {
    // An unknown course gets an empty entry here, so the caller receives an empty map and not an
    // error. Clearing first keeps minutes from being counted twice on a second call, but it
    // invalidates iterators still held from the first.
    std::map<QDateTime, std::int64_t>& weeks = weekCache[courseId];
    weeks.clear();
    for (const StudyMinutes& row : rows) {
      // All minutes of a row go to the week in which it starts, even if it runs past Sunday
      // midnight.
      if (row.courseId == courseId) weeks[mondayOf(dateOf(row.start))] += row.minutes;
    }
    return weeks;
  }

  const std::map<QDate, std::int64_t>& dayMinutesOf(const QString& courseId) const override {
    std::map<QDate, std::int64_t>& days = dayCache[courseId];
    days.clear();
    for (const StudyMinutes& row : rows) {
      // Here too the start decides: 30 minutes from 23:50 count wholly for the first day.
      if (row.courseId == courseId) days[localDateOf(row.start)] += row.minutes;
    }
    return days;
  }

  const std::vector<std::int64_t>& weekMinutesMostFirst(const QString& courseId) const override {
    std::vector<std::int64_t>& ranked = rankedCache[courseId];
    ranked.clear();
    // Goes through weekMinutesOf and so rebuilds that course's week map as well. Weeks without
    // rows are absent from it and add no zero to the ranking.
    for (const auto& [monday, minutes] : weekMinutesOf(courseId)) ranked.push_back(minutes);
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    return ranked;
  }

  const std::vector<QDate>& focusDays() const override {
    // Taken from the rows of all courses together, unlike the totals above.
    focusDayCache = focusDaysOf(rows);
    return focusDayCache;
  }

  void setNow(Moment now) { time.setMicros(microsOf(now)); }

 private:
  mutable std::map<QString, std::map<QDate, std::int64_t>> dayCache;
  mutable std::map<QString, std::map<QDateTime, std::int64_t>> weekCache;
  mutable std::map<QString, std::vector<std::int64_t>> rankedCache;
  mutable std::vector<QDate> focusDayCache;
};

// A row of `minutes` from `start`, ended at start + minutes.
inline StudyMinutes row(const char* course, Moment start, std::int64_t minutes, const char* session = nullptr) {
  // The end is the start plus elapsed minutes, so across a clock change its local time differs
  // from a plain sum. A null course or session leaves that field at its default.
  StudyMinutes r;
  if (course) r.courseId = QString::fromUtf8(course);
  r.start = start;
  r.end = start + std::chrono::minutes(minutes);
  r.minutes = minutes;
  if (session) r.sessionId = QString::fromUtf8(session);
  return r;
}

}  // namespace vamsu::app::testing
