#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What one activity row of the overview says about its focus time, in the
// current language.
namespace vamsu::app {

struct ActivityHours {
  QString value;          // "1 u 30 van 2,5 u", "0 u", "45 min"
  std::int64_t goal = 0;  // minutes; 0 without a goal shown
  double share = 0;       // minutes / goal, held to 0..1; 0 without a goal

  bool operator==(const ActivityHours&) const = default;
};

// An activity's `minutes` against its weekly goal in hours; the goal counts
// only in the week view (`week`), and a goal under half a minute is none.
ActivityHours activityHours(std::int64_t minutes, std::optional<double> weeklyGoal, bool week);

}  // namespace vamsu::app
