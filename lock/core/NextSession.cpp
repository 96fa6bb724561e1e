/*
 * Keeps the proposed course and task for the coming session in the defaults and works out which of
 * them hold at a given moment. The setters only store; expiry is judged on reading, so an outdated
 * value stays stored until it is replaced or removed. The static readers take a snapshot, which
 * lets a caller such as the lock state combine them with other fields of the same moment.
 */
#include "lock/core/NextSession.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// The start of the day after the one `now` falls on, in the local calendar;
// where that midnight does not exist (a clock change at 0:00) the first
// moment of that day.
Date nextLocalMidnight(Date now) {
  // Rounded down, because rounding up just before midnight would land on the next day and skip
  // one.
  const auto millis = static_cast<qint64>(std::floor(secondsSince1970(now) * 1000.0));
  const QDate today = QDateTime::fromMSecsSinceEpoch(millis).date();
  // Adds a calendar day, not 24 hours, since a day with a clock change lasts longer or shorter.
  return dateFromSeconds(static_cast<double>(today.addDays(1).startOfDay().toMSecsSinceEpoch()) /
                         1000.0);
}

bool notEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

NextSession::NextSession(ZuveziDefaults& defaults) : defaults_(defaults) {}

void NextSession::suggest(std::optional<std::string> id, std::optional<std::string> name,
                         std::optional<Date> until, std::optional<std::string> fallbackId,
                         std::optional<std::string> fallbackName) {
  defaults_.set(keys::suggestionId, std::move(id));
  defaults_.set(keys::suggestionName, std::move(name));
  defaults_.set(keys::suggestionUntil, until);
  defaults_.set(keys::fallbackId, std::move(fallbackId));
  defaults_.set(keys::fallbackName, std::move(fallbackName));
}

void NextSession::setPlanTask(std::optional<std::string> id, std::optional<std::string> name,
                             std::optional<Date> until, Date now) {
  // A missing or empty id clears all three keys, so no name or time of an earlier task lingers.
  if (!notEmpty(id)) {
    defaults_.remove(keys::planTaskId.name);
    defaults_.remove(keys::planTaskName.name);
    defaults_.remove(keys::planTaskUntil.name);
    return;
  }
  defaults_.set(keys::planTaskId, std::move(id));
  defaults_.set(keys::planTaskName, std::move(name));
  defaults_.set(keys::planTaskUntil, until ? *until : nextLocalMidnight(now));
}

std::optional<IdAndName> NextSession::chosenCourse(Date now) const {
  const std::optional<Date> until = defaults_.get(keys::suggestionUntil);
  // Stricter than planCourse: a suggestion without an until does not count as chosen. At exactly
  // the until it has lapsed.
  if (!until || *until <= now) return std::nullopt;
  std::optional<std::string> id = defaults_.get(keys::suggestionId);
  if (!id) return std::nullopt;
  return IdAndName{std::move(id), defaults_.get(keys::suggestionName)};
}

IdAndName NextSession::planCourse(Date now) const { return planCourse(defaults_.snapshot(), now); }

IdAndName NextSession::planTask(Date now) const { return planTask(defaults_.snapshot(), now); }

IdAndName NextSession::planCourse(const Snapshot& stored, Date now) {
  const std::optional<Date> until = stored.get(keys::suggestionUntil);
  // Id and name come from the same source; a missing suggested name is not filled in from the
  // fallback.
  if (!until || *until > now) {
    return {stored.get(keys::suggestionId), stored.get(keys::suggestionName)};
  }
  return {stored.get(keys::fallbackId), stored.get(keys::fallbackName)};
}

IdAndName NextSession::planTask(const Snapshot& stored, Date now) {
  std::optional<std::string> id = stored.get(keys::planTaskId);
  if (!id) return {};
  // A lapsed task gives an empty pair, as tasks have no fallback.
  if (const std::optional<Date> until = stored.get(keys::planTaskUntil); until && *until <= now) {
    return {};
  }
  return {std::move(id), stored.get(keys::planTaskName)};
}

}  // namespace vamsu::lock
