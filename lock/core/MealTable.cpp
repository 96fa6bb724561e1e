// Meals at the table.
#include "lock/core/MealTable.h"

#include <algorithm>

#include "lock/core/LockNames.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// A meal grows by this much, to at most the longest meal; it is asked about
// this long before its end.
constexpr std::int64_t mealStep = 30;
constexpr std::int64_t longestMeal = 240;
constexpr std::int64_t askBefore = 10;
// A meal can be closed from this long before the question on.
constexpr double closeBeforeAsk = 60;

using Snapshot = ZuveziDefaults::Snapshot;

}  // namespace

MealTable::MealTable(ZuveziDefaults& defaults, SessionEnd& ending, PlanningLink& planning)
    : defaults_(defaults), ending_(ending), planning_(planning) {}

std::optional<Date> MealTable::tableAskAt() const { return tableAskAt(defaults_.snapshot()); }

// A 130 minute meal is asked about 120 minutes after its start. One already at 240 cannot grow, so
// there is no question, and an end under 10 minutes away from the start asks at once.
std::optional<Date> MealTable::tableAskAt(const Snapshot& stored) {
  const std::optional<Date> begun = stored.get(keys::start);
  if (!stored.flag(keys::active) || !stored.flag(keys::sessionTable) || !begun) return std::nullopt;
  const std::int64_t m = stored.integer(keys::sessionEndMinutes);
  if (m >= longestMeal) return std::nullopt;
  return *begun + Seconds(static_cast<double>(std::max<std::int64_t>(m - askBefore, 0)) * 60.0);
}

std::optional<std::string> MealTable::tableCode() const {
  const Snapshot stored = defaults_.snapshot();
  if (!stored.flag(keys::active) || !stored.flag(keys::sessionTable)) return std::nullopt;
  return stored.get(keys::sessionPublicCode);
}

bool MealTable::tableMore(Date now) {
  // A meal already past its end is finished here first, so the snapshot below no longer shows it
  // active and it cannot be extended.
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  if (!stored.flag(keys::active) || !stored.flag(keys::sessionTable)) return false;
  const std::int64_t m = stored.integer(keys::sessionEndMinutes);
  if (m >= longestMeal) return false;
  // Lower values are lifted to 130 and the base is held at 210 before the step is added: 130 gives
  // 160, 220 gives 240.
  defaults_.set(keys::sessionEndMinutes, std::min(std::max<std::int64_t>(m, 130), longestMeal - mealStep) + mealStep);
  // The new length is stored before this, since scheduleEnd is handed only the current time. The
  // old end is stopped before the new one is armed.
  planning_.stopActivity(names::endName);
  planning_.scheduleEnd(now);
  planning_.startPlanning();
  return true;
}

std::optional<Outcome> MealTable::tableDone(Date now) {
  ending_.recover(now);
  const std::optional<Date> ask = tableAskAt();
  if (!ask) return std::nullopt;
  // For a 130 minute meal this opens 119 minutes after the start. At 240 minutes there is no
  // question time, so the return above already applies.
  if (now < *ask - Seconds(closeBeforeAsk)) return std::nullopt;
  const Snapshot stored = defaults_.snapshot();
  std::optional<std::string> course;
  // Taken from the snapshot made before finish ends the session. A session with a stored part
  // start reports no course name.
  if (!stored.exists(keys::partStart.name)) course = stored.get(keys::courseName);
  const std::int64_t minutes = ending_.finish(now, false, true);
  return Outcome::stopped(minutes, std::move(course));
}

void MealTable::forgetTableResult() { defaults_.remove(keys::tableResult.name); }

}  // namespace vamsu::lock
