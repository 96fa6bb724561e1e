#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/data/rooster/RoosterReader.h"
#include "app/data/study/ServiceHooks.h"
#include "app/data/study/Study.h"

namespace vamsu::app {

// The address a timetable link is fetched from: webcal, webcals and http
// become https; none for a link with white space inside, another scheme or
// no host.
std::optional<QUrl> roosterUrl(const QString& link);

// Merges a feed's events into the study's table "events" (rows of source
// "rooster"), finding each event's course by the course codes in its title
// or text. Rows of a window from the feed's first event (at most 30 days
// back) that left the feed are removed; nothing beyond 366 days is written.
// None when nothing changed, so that nothing is written.
std::optional<StudyEdit> mergeRooster(const Study& tables, const std::vector<RoosterEvent>& events,
                                      const QDateTime& now, std::int64_t nowMicros,
                                      const std::function<std::string()>& newId);

// The merge as the backend's commit runs it.
RoosterMerge roosterMerge(std::vector<RoosterEvent> events);

}  // namespace vamsu::app
