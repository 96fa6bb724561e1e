#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// What one study-session row contributes to the focus figures, the trees and
// the meadow. The rows of one focus session share a session id (a session
// split over days or course switches has several).
struct StudyMinutes {
  std::optional<QString> courseId;   // "course_id"
  Moment start;                      // "started_at"
  std::optional<Moment> end;         // "ended_at"
  std::int64_t minutes = 0;          // "minutes"
  std::optional<QString> sessionId;  // "session_id"

  // Part of a focus session: it has a session id and at least a minute.
  bool countsAsFocus() const { return sessionId.has_value() && minutes >= 1; }
};

}  // namespace vamsu::app
