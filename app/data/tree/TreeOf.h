#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/data/focusmodel/FocusStore.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/FirstMinute.h"
#include "app/data/tree/TreeNext.h"
#include "app/data/tree/TreeState.h"

namespace vamsu::app {

// Turns a course's study minutes, its weekly goal and a session running on it
// into its tree: growth, weeks met, freshness and age, and what comes next.
// Pure computation over the store's rows; nothing is kept between calls.
class TreeOf {
 public:
  explicit TreeOf(const FocusStore& store) : store_(store) {}

  TreeState treeOf(const CourseGoal& course, Duration live) const;
  // What the running session adds to the course at `at`: its counted focus
  // time since the current part began; zero on another course.
  Duration liveFor(const QString& courseId, Moment at) const;
  std::optional<TreeNext> treeNextOf(const CourseGoal& course, std::int64_t liveMinutes) const;
  // Only while the course's session is in its first minute on an empty plot.
  std::optional<FirstMinute> firstMinuteOf(const CourseGoal& course, Moment at) const;

  // Growth of a fraction of the growth target: 0.7x up to 0.1, then steeper
  // up to 0.3 (a sapling), then linear to 1.
  static double growthOf(double x);
  static std::optional<TreeNext> nextOf(std::int64_t target, std::int64_t minutes, std::int64_t span, double age,
                                        double growth);
  // Age from the minutes per day, oldest first: only minutes beyond the
  // target count, at most 480 a day.
  static double ageOf(std::span<const std::int64_t> dayMinutes, std::int64_t target, std::int64_t span);

 private:
  TreeState activityTree(const CourseGoal& course, std::int64_t liveMinutes, std::int64_t freshSeconds) const;
  std::vector<std::int64_t> days(const QString& courseId, std::int64_t liveMinutes) const;
  bool runsOn(const FocusSession& session, const QString& courseId) const;

  const FocusStore& store_;
};

}  // namespace vamsu::app
