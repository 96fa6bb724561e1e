#include "app/data/tree/TreeOf.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "app/l10n/Formats.h"

namespace vamsu::app {
namespace {

// The growth target and the old-age span follow from the weekly goal in
// minutes; without a goal the tree grows over 100 hours and ages over 1000.
struct Targets {
  std::int64_t goal = 0;
  std::int64_t target = 6000;
  std::int64_t span = 60000;
};

Targets targetsOf(const CourseGoal& course) {
  double hours = course.weeklyGoal.value_or(0.0);
  // A goal read from elsewhere may be anything; beyond these bounds no
  // study time reaches it anyway, and the products below stay whole.
  if (!std::isfinite(hours)) hours = 0;
  hours = std::clamp(hours, -1e9, 1e9);
  Targets t;
  t.goal = std::llround(hours * 60);
  if (t.goal >= 1) {
    t.target = t.goal * 20;
    t.span = t.goal * 52;
  }
  return t;
}

struct Threshold {
  TreeStage stage;
  double fraction;
};
constexpr Threshold kStages[] = {
    {TreeStage::seedling, 0.01}, {TreeStage::shrub, 0.1}, {TreeStage::sapling, 0.3}, {TreeStage::full, 1.0}};
constexpr double kResidents[] = {1.0 / 6, 4.0 / 9, 13.0 / 18};

}  // namespace

double TreeOf::growthOf(double x) {
  x = x > 0 ? std::min(x, 1.0) : 0.0;
  if (x <= 0.1) return 0.7 * x;
  if (x <= 0.3) return 0.07 + (x - 0.1) / 0.2 * 0.23;
  return 0.3 + (x - 0.3) / 0.7 * 0.7;
}

double TreeOf::ageOf(std::span<const std::int64_t> dayMinutes, std::int64_t target, std::int64_t span) {
  if (target <= 0 || span <= target) return 0;
  std::int64_t cum = 0;
  std::int64_t counted = 0;
  for (const std::int64_t m : dayMinutes) {
    const std::int64_t next = cum + m;
    if (next > target) counted += std::min<std::int64_t>(480, next - std::max(cum, target));
    cum = next;
  }
  return std::clamp(double(counted) / double(span - target), 0.0, 1.0);
}

std::optional<TreeNext> TreeOf::nextOf(std::int64_t target, std::int64_t minutes, std::int64_t span, double age,
                                       double growth) {
  if (target <= 0) return std::nullopt;
  if (growth < 0.999999999) {
    for (const Threshold& t : kStages) {
      if (growthOf(t.fraction) > growth + 1e-9) {
        const std::int64_t needed = std::int64_t(std::ceil(t.fraction * double(target)));
        return TreeNext::forStage(t.stage, std::max<std::int64_t>(needed - minutes, 1));
      }
    }
  }
  if (span <= target || !(age < 0.999999999)) return std::nullopt;
  const double ageSpan = double(span - target);
  // Residents are announced when at most 10 counted hours away.
  for (const double r : kResidents) {
    const double m = r * ageSpan - age * ageSpan;
    if (1e-6 < m && m <= 600) return TreeNext::forResident();
  }
  const std::int64_t n = std::max<std::int64_t>(std::int64_t(std::ceil(ageSpan - age * ageSpan - 1e-6)), 1);
  if (n <= 6000) return TreeNext::forStage(TreeStage::old, n);
  return std::nullopt;
}

bool TreeOf::runsOn(const FocusSession& session, const QString& courseId) const {
  if (!session.courseId) return false;
  const auto course = store_.course(*session.courseId);
  return course && course->id == courseId;
}

Duration TreeOf::liveFor(const QString& courseId, Moment at) const {
  const auto session = store_.runningSession();
  if (!session || !runsOn(*session, courseId)) return Duration(0);
  // Time in pauses and on another course before a switch never grows this tree.
  const Duration sincePart = between(session->partStart.value_or(session->start), at);
  return std::max(std::min(sincePart, session->focusAt(at)), Duration(0));
}

std::vector<std::int64_t> TreeOf::days(const QString& courseId, std::int64_t liveMinutes) const {
  const std::map<QDate, std::int64_t>& perDay = store_.dayMinutesOf(courseId);
  std::vector<std::int64_t> minutes;
  minutes.reserve(perDay.size() + 1);
  // The running session's minutes count on today, in date order.
  const QDate live = today(store_.clock()).date();
  bool placed = liveMinutes <= 0;
  for (const auto& [day, m] : perDay) {
    if (!placed && live < day) {
      minutes.push_back(liveMinutes);
      placed = true;
    }
    if (!placed && live == day) {
      minutes.push_back(m + liveMinutes);
      placed = true;
      continue;
    }
    minutes.push_back(m);
  }
  if (!placed) minutes.push_back(liveMinutes);
  return minutes;
}

TreeState TreeOf::activityTree(const CourseGoal& course, std::int64_t liveMinutes, std::int64_t freshSeconds) const {
  const Targets t = targetsOf(course);
  // The running session's minutes count on this week. Years of weeks are
  // not walked: the course's total is its minutes, and the weeks that met
  // the goal are counted among its weeks' minutes, most first.
  const std::map<QDateTime, std::int64_t>& weeks = store_.weekMinutesOf(course.id);
  const auto here = weeks.find(mondayOf(today(store_.clock())));
  const std::int64_t before = here == weeks.end() ? 0 : here->second;
  const std::int64_t thisWeek = before + liveMinutes;
  const std::int64_t total = store_.minutesFor(course.id) + liveMinutes;
  const auto metGoal = [&t](std::int64_t minutes) { return t.goal > 0 && minutes >= t.goal; };
  std::int64_t met = 0;
  if (t.goal > 0) {
    const std::vector<std::int64_t>& ranked = store_.weekMinutesMostFirst(course.id);
    met = std::partition_point(ranked.begin(), ranked.end(), metGoal) - ranked.begin();
    if (metGoal(before)) --met;
    if (metGoal(thisWeek)) ++met;
  }

  TreeState state;
  state.growth = growthOf(double(total) / double(t.target));
  // A course that ever met its goal shows at least a sapling.
  if (met > 0) state.growth = std::max(state.growth, 0.3);
  state.weekMet = t.goal > 0 && thisWeek >= t.goal;
  state.weeksMet = std::min<std::int64_t>(met, 12);
  state.fresh = double(freshSeconds) / 120.0;
  const std::vector<std::int64_t> perDay = days(course.id, liveMinutes);
  state.age = ageOf(perDay, t.target, t.span);
  return state;
}

TreeState TreeOf::treeOf(const CourseGoal& course, Duration live) const {
  std::int64_t freshSeconds = std::max<std::int64_t>(wholeSeconds(live), 0);
  const std::map<QDate, std::int64_t>& perDay = store_.dayMinutesOf(course.id);
  if (const auto it = perDay.find(today(store_.clock()).date()); it != perDay.end()) freshSeconds += it->second * 60;
  return activityTree(course, std::max<std::int64_t>(wholeMinutes(live), 0), freshSeconds);
}

std::optional<TreeNext> TreeOf::treeNextOf(const CourseGoal& course, std::int64_t liveMinutes) const {
  liveMinutes = std::max<std::int64_t>(liveMinutes, 0);
  const TreeState state = activityTree(course, liveMinutes, 0);
  const Targets t = targetsOf(course);
  return nextOf(t.target, liveMinutes + store_.minutesFor(course.id), t.span, state.age, state.growth);
}

std::optional<FirstMinute> TreeOf::firstMinuteOf(const CourseGoal& course, Moment at) const {
  const auto session = store_.runningSession();
  if (!session || !runsOn(*session, course.id)) return std::nullopt;
  const Duration elapsed = liveFor(course.id, at);
  if (elapsed >= std::chrono::seconds(60)) return std::nullopt;
  if (!treeOf(course, elapsed).emptyPlot()) return std::nullopt;
  const TreeState after = treeOf(course, std::chrono::seconds(60));
  if (!(after.growth > 0)) return std::nullopt;
  return FirstMinute{elapsed, !session->viewAt(at).inPause, after};
}

}  // namespace vamsu::app
