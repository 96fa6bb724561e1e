#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/data/focusmodel/DayShape.h"
#include "app/data/focusmodel/FocusStore.h"
#include "app/data/focusmodel/StudyMinutes.h"

// Focus figures over the study-session rows: longest and average session,
// session count, streak, change against last week and the day shape. Every
// screen build computes them again; nothing is cached.
namespace vamsu::app {

// Whole minutes of the longest session; nothing without sessions.
std::optional<std::int64_t> longestOf(std::span<const StudyMinutes> rows);
// The average session in whole minutes, halves away from zero.
std::optional<std::int64_t> averageOf(std::span<const StudyMinutes> rows);
std::int64_t sessionCountOf(std::span<const StudyMinutes> rows);
// Days in a row with focus up to today, or up to yesterday while today has none yet.
std::int64_t streakOf(std::span<const StudyMinutes> rows, Moment now);
// The same over the days with focus, in order (`FocusStore::focusDays`).
std::int64_t streakOf(const std::vector<QDate>& focusDays, Moment now);
// The local days on which a focus row of these started, in order, once each.
std::vector<QDate> focusDaysOf(std::span<const StudyMinutes> rows);
// Nothing with 4 sessions or fewer, or without a minute of focus.
std::optional<DayShape> dayShapeOf(std::span<const StudyMinutes> rows);

class FocusMetrics {
 public:
  explicit FocusMetrics(const FocusStore& store) : store_(store) {}

  std::optional<DayShape> dayShapeAt(const QString& courseId) const;
  std::optional<std::int64_t> longestFor(const QString& courseId) const;
  std::int64_t sessionsThisWeekAt(Moment now) const;
  std::optional<std::int64_t> averageThisWeekAt(Moment now) const;
  std::optional<std::int64_t> longestThisWeekAt(Moment now) const;
  std::int64_t streakAt(Moment now) const;
  // This week's minutes against last week's up to the same moment; nothing
  // without minutes last week or when they are equal.
  std::optional<std::int64_t> weekDeltaAt(Moment now) const;

 private:
  std::vector<StudyMinutes> courseRows(const QString& courseId) const;
  std::vector<StudyMinutes> weekRows(Moment now) const;

  const FocusStore& store_;
};

}  // namespace vamsu::app
