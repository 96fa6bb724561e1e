#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/focusmodel/FocusStore.h"
#include "app/data/grades/Grading.h"
#include "app/data/store/figures/CourseMinutes.h"
#include "app/data/store/StudyTables.h"

namespace vamsu::app {

// The study's figures and views over the loaded tables: the active
// programme and its periods, the courses in their order and as a focus
// picker offers them, upcoming tests, the suggested focus course, minutes
// per course and week, the weekly goal, a course's status and result, the
// school year. Each view is computed from the lists as they are
// and today's local date, so it is right after every reload and every
// change of day; only the study minutes are kept between calls, for as long
// as the sessions list and this week's Monday stay the same. The figures
// follow the tables' own signals and have none of their own.
//
// It is also the `FocusStore` the focus figures, the trees and the meadow
// read, with the sessions of the focus side (`Sessions`).
class StudyFigures : public FocusStore {
 public:
  // What the focus figures read of the running sessions (`OwnSession`).
  class Sessions {
   public:
    virtual ~Sessions() = default;
    virtual std::optional<FocusSession> ownSession() const = 0;
    virtual std::optional<FocusSession> mirroredSession() const = 0;
  };

  // A sessions list's minutes as moments, its days and weeks per course and
  // its days of focus, which do not change with the week: made beside the
  // list on the store's worker (`prepare`, any thread), taken by the list's
  // first figures. Another device's change brings a new list, whose figures
  // the screens ask for at once: made on the UI thread, they held it for
  // tens of milliseconds.
  struct SessionDays;
  static std::shared_ptr<SessionDays> prepare(const StoreList<StudySession>& sessions);
  // A list's minutes per day of each course and its days of focus.
  struct Days;

  StudyFigures(const StudyTables& study, Clock& clock, const Sessions& sessions);
  ~StudyFigures() override;

  // The days `prepare` made for the sessions list the store now shows.
  void takePrepared(std::shared_ptr<SessionDays> days);

  // -- views --
  std::optional<Program> program() const;
  std::vector<Period> programPeriods() const;
  std::vector<GradeItem> itemsOf(const QString& courseId) const;
  // The courses by their order.
  std::vector<Course> activeCourses() const;
  // The courses a focus picker offers: the suggestion and the chosen course
  // first, then those of the coming tests, then the rest.
  std::vector<Course> focusCourses(const std::optional<QString>& chosenCourseId) const;
  std::vector<GradeItem> upcoming() const;
  std::optional<Course> suggestedFocusCourse() const;
  const Course* findCourse(const QString& id) const;
  // Kept between calls for as long as the sessions list and this week's
  // Monday stay the same.
  CourseMinutes minutesThisWeek() const;
  CourseMinutes minutesAllTime() const;
  const std::map<QDateTime, std::int64_t>& weekMinutesOf(const std::optional<QString>& courseId) const;
  static std::optional<std::int64_t> normMinutes(const Course& course);
  CourseStatus statusOf(const Course& course) const;
  std::optional<Period> currentPeriod() const;
  std::optional<int> currentYear() const;
  int yearOf(int year) const;
  bool isNow(int year, std::optional<int> period) const;
  std::optional<Period> periodOfWeek(const QDateTime& date) const;
  std::optional<std::int64_t> weekGoalAt(const QDateTime& date) const;
  std::optional<std::int64_t> weekGoalMinutes() const;
  int daysUntil(const GradeItem& item) const;
  int compareCourses(const Course& a, const Course& b) const;

  // -- grades and attempts (Grades.cpp) --
  CourseResult resultOf(const Course& course) const;
  CourseResult whatIf(const Course& course, double grade) const;
  bool settled(const GradeItem& item) const;
  bool needsResult(const GradeItem& item) const;
  bool isLastOpen(const GradeItem& item) const;
  std::optional<int> openImprovement(const Course& course) const;
  bool registrationOn() const;
  int nextAttempt(const QString& courseId) const;
  bool hasChanceLeft(const Course& course) const;

  // -- what the focus figures and trees read (FocusStore) --
  const Clock& clock() const override { return clock_; }
  const std::vector<StudyMinutes>& studyMinutes() const override;
  std::optional<CourseGoal> course(const QString& id) const override;
  std::optional<FocusSession> ownSession() const override;
  std::optional<FocusSession> mirroredSession() const override;
  std::int64_t minutesFor(const QString& courseId) const override;
  const std::map<QDateTime, std::int64_t>& weekMinutesOf(const QString& courseId) const override;
  const std::vector<std::int64_t>& weekMinutesMostFirst(const QString& courseId) const override;
  const std::map<QDate, std::int64_t>& dayMinutesOf(const QString& courseId) const override;
  const std::vector<QDate>& focusDays() const override;

 private:
  // The study minutes of one sessions list, so that an overview does not
  // walk every session of ten years on each build. Lists are never changed
  // in place, so the list's identity and this week's Monday say when the
  // sums are stale.
  struct SessionFigures;
  SessionFigures& sessionFigures() const;
  const Days& days() const;
  const std::map<std::optional<QString>, std::map<QDate, std::int64_t>>& daysByCourse() const;

  const StudyTables& study_;
  Clock& clock_;
  const Sessions& sessions_;
  mutable std::shared_ptr<SessionFigures> sessionFigures_;
  mutable std::shared_ptr<SessionDays> sessionDays_;
};

}  // namespace vamsu::app
