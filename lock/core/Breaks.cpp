// Breaks within a session and meals at the table.
#include <algorithm>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

constexpr double day = 86400;
constexpr double breakWindow = 960;
constexpr std::int64_t longestBreak = 60;
// A meal grows by this much, to at most the longest meal; it is asked about
// this long before its end.
constexpr std::int64_t mealStep = 30;
constexpr std::int64_t longestMeal = 240;
constexpr std::int64_t askBefore = 10;
// A meal can be closed from this long before the question on.
constexpr double closeBeforeAsk = 60;

}  // namespace

std::optional<Outcome> ZuveziCore::startBreak(std::int64_t minutes, Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return std::nullopt;
  if (routineLock(now)) return std::nullopt;
  const ZuveziRules r = rules(stored);
  if (!r.breakAllowed(*s, choiceAt(), now)) return std::nullopt;

  const std::int64_t length = std::clamp<std::int64_t>(minutes, 1, longestBreak);
  const Date until = earlier(now + Seconds(static_cast<double>(length) * 60.0), s->start + Seconds(day));
  std::vector<Break> list = breaks(stored);
  list.push_back({now, until});

  Changes c;
  breaksChanges(list, c);
  c.remove(keys::choiceAt.name).remove(keys::choiceSession.name);
  defaults.commit(std::move(c));

  settle(false, now);
  stopActivity(breakName);
  scheduleBreakEnd(now);
  // A stop rule counts without the breaks: the end moves.
  if (r.end().isStop()) {
    stopActivity(endName);
    scheduleEnd(now);
  }
  startPlanning();
  return Outcome::onBreak(until);
}

void ZuveziCore::scheduleBreakEnd(Date now) {
  const Snapshot stored = defaults.snapshot();
  const std::optional<Session> s = session(stored);
  if (!s) return;
  const std::optional<Date> end = rules(stored).breakEndToPlan(*s, now);
  if (!end) return;
  arm(breakName, *end - Seconds(breakWindow), *end, now);
}

std::optional<Date> ZuveziCore::tableAskAt() const {
  const Snapshot stored = defaults.snapshot();
  const std::optional<Date> begun = stored.get(keys::start);
  if (!stored.flag(keys::active) || !stored.flag(keys::sessionTable) || !begun) return std::nullopt;
  const std::int64_t m = stored.integer(keys::sessionEndMinutes);
  if (m >= longestMeal) return std::nullopt;
  return *begun + Seconds(static_cast<double>(std::max<std::int64_t>(m - askBefore, 0)) * 60.0);
}

std::optional<std::string> ZuveziCore::tableCode() const {
  const Snapshot stored = defaults.snapshot();
  if (!stored.flag(keys::active) || !stored.flag(keys::sessionTable)) return std::nullopt;
  return stored.get(keys::sessionPublicCode);
}

bool ZuveziCore::tableMore(Date now) {
  recover(now);
  const Snapshot stored = defaults.snapshot();
  if (!stored.flag(keys::active) || !stored.flag(keys::sessionTable)) return false;
  const std::int64_t m = stored.integer(keys::sessionEndMinutes);
  if (m >= longestMeal) return false;
  defaults.set(keys::sessionEndMinutes, std::min(std::max<std::int64_t>(m, 130), longestMeal - mealStep) + mealStep);
  stopActivity(endName);
  scheduleEnd(now);
  startPlanning();
  return true;
}

std::optional<Outcome> ZuveziCore::tableDone(Date now) {
  recover(now);
  const std::optional<Date> ask = tableAskAt();
  if (!ask) return std::nullopt;
  if (now < *ask - Seconds(closeBeforeAsk)) return std::nullopt;
  const Snapshot stored = defaults.snapshot();
  std::optional<std::string> course;
  if (!stored.exists(keys::partStart.name)) course = stored.get(keys::courseName);
  const std::int64_t minutes = finish(now, false, true);
  return Outcome::stopped(minutes, std::move(course));
}

void ZuveziCore::forgetTableResult() { defaults.remove(keys::tableResult.name); }

}  // namespace vamsu::lock
