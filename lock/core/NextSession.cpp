#include <QDate>
#include <QDateTime>

#include <cmath>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// The start of the day after the one `now` falls on, in the local calendar;
// where that midnight does not exist (a clock change at 0:00) the first
// moment of that day.
Date nextLocalMidnight(Date now) {
  const auto millis = static_cast<qint64>(std::floor(secondsSince1970(now) * 1000.0));
  const QDate today = QDateTime::fromMSecsSinceEpoch(millis).date();
  return dateFromSeconds(static_cast<double>(today.addDays(1).startOfDay().toMSecsSinceEpoch()) /
                         1000.0);
}

bool notEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

void ZuveziCore::suggest(std::optional<std::string> id, std::optional<std::string> name,
                         std::optional<Date> until, std::optional<std::string> fallbackId,
                         std::optional<std::string> fallbackName) {
  defaults.set(keys::suggestionId, std::move(id));
  defaults.set(keys::suggestionName, std::move(name));
  defaults.set(keys::suggestionUntil, until);
  defaults.set(keys::fallbackId, std::move(fallbackId));
  defaults.set(keys::fallbackName, std::move(fallbackName));
}

void ZuveziCore::setPlanTask(std::optional<std::string> id, std::optional<std::string> name,
                             std::optional<Date> until, Date now) {
  if (!notEmpty(id)) {
    defaults.remove(keys::planTaskId.name);
    defaults.remove(keys::planTaskName.name);
    defaults.remove(keys::planTaskUntil.name);
    return;
  }
  defaults.set(keys::planTaskId, std::move(id));
  defaults.set(keys::planTaskName, std::move(name));
  defaults.set(keys::planTaskUntil, until ? *until : nextLocalMidnight(now));
}

std::optional<IdAndName> ZuveziCore::chosenCourse(Date now) const {
  const std::optional<Date> until = defaults.get(keys::suggestionUntil);
  if (!until || *until <= now) return std::nullopt;
  std::optional<std::string> id = defaults.get(keys::suggestionId);
  if (!id) return std::nullopt;
  return IdAndName{std::move(id), defaults.get(keys::suggestionName)};
}

IdAndName ZuveziCore::planCourse(Date now) const { return planCourse(defaults.snapshot(), now); }

IdAndName ZuveziCore::planTask(Date now) const { return planTask(defaults.snapshot(), now); }

IdAndName ZuveziCore::planCourse(const Snapshot& stored, Date now) {
  const std::optional<Date> until = stored.get(keys::suggestionUntil);
  if (!until || *until > now) {
    return {stored.get(keys::suggestionId), stored.get(keys::suggestionName)};
  }
  return {stored.get(keys::fallbackId), stored.get(keys::fallbackName)};
}

IdAndName ZuveziCore::planTask(const Snapshot& stored, Date now) {
  std::optional<std::string> id = stored.get(keys::planTaskId);
  if (!id) return {};
  if (const std::optional<Date> until = stored.get(keys::planTaskUntil); until && *until <= now) {
    return {};
  }
  return {std::move(id), stored.get(keys::planTaskName)};
}

}  // namespace vamsu::lock
