#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/StudyMinutes.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

// What the growth model reads of a course row.
struct CourseGoal {
  QString id;
  std::optional<double> weeklyGoal;  // hours per week
};

// The part of the app store that the focus figures, the trees and the meadow
// read. The store implements it over its loaded rows and running sessions;
// every call answers for the store as it is now.
class FocusStore {
 public:
  virtual ~FocusStore() = default;

  virtual const Clock& clock() const = 0;
  // The study-session rows in load order; the list holds until the store
  // changes, so read it at once rather than keep it.
  virtual const std::vector<StudyMinutes>& studyMinutes() const = 0;
  // The loaded course with this id, or nothing.
  virtual std::optional<CourseGoal> course(const QString& id) const = 0;
  // This device's running session; a session of another device that this
  // one follows.
  virtual std::optional<FocusSession> ownSession() const = 0;
  virtual std::optional<FocusSession> mirroredSession() const = 0;
  // All logged minutes of a course.
  virtual std::int64_t minutesFor(const QString& courseId) const = 0;
  // The minutes of a course per week, keyed by the week's Monday (a local
  // date); weeks without rows are absent. Holds until the store changes,
  // like `studyMinutes`.
  virtual const std::map<QDateTime, std::int64_t>& weekMinutesOf(const QString& courseId) const = 0;
  // The same weeks' minutes alone, most first, so that the weeks that met a
  // goal are counted without a walk over years of them. Holds until the
  // store changes.
  virtual const std::vector<std::int64_t>& weekMinutesMostFirst(const QString& courseId) const = 0;
  // The minutes of a course per local day of their start; days without
  // rows are absent. Holds until the store changes, like `studyMinutes`.
  virtual const std::map<QDate, std::int64_t>& dayMinutesOf(const QString& courseId) const = 0;
  // The local days on which a row of a focus session started, in order and
  // once each (`StudyMinutes::countsAsFocus`). Holds until the store
  // changes.
  virtual const std::vector<QDate>& focusDays() const = 0;

  // The own session, else the followed one.
  std::optional<FocusSession> runningSession() const {
    if (auto own = ownSession()) return own;
    return mirroredSession();
  }
};

}  // namespace vamsu::app
