#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/study/StudyFields.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class LocalBackend;
class StudyFigures;
class StoreSettings;

// Every change a screen makes to the study, one typed operation per kind of
// row: a task, an event, an activity (course), an assessment (grade item)
// with its result and registration, a document, and the first-run setup's
// programme, periods and activities. The editor knows the tables' and
// columns' names; a screen never builds a row. An edit writes only the
// columns the form changed (`before` holds what the form showed when it
// started), so a column another device changed meanwhile stays; columns the
// form does not know, which other devices and older versions write, are
// kept as stored. Each answers true on success; on failure false, with the
// text in the store's `error`.
class StudyEditor : public QObject {
  Q_OBJECT

 public:
  // The store's row writes the edits go through (`AppStore`): each re-reads
  // its table and turns a failure into the text in `error`.
  class Writes {
   public:
    virtual ~Writes() = default;
    // Without an id: adds. With `before`, writes only the columns that
    // differ from it, and nothing at all when none does.
    virtual Future<bool> save(const std::string& table, const std::optional<std::string>& id, const Json& values,
                              const std::optional<Json>& before) = 0;
    // The last course is never removed: false, without a text.
    virtual Future<bool> remove(const std::string& table, const std::string& id) = 0;
    // Removes, and offers the stored row back through `removed`.
    virtual Future<bool> removeWithUndo(const std::string& table, const std::string& id) = 0;
    virtual bool canRemoveCourse() const = 0;
    virtual Future<bool> restore(const Removed& record) = 0;
    // Shows a task list that storage does not hold yet.
    virtual void showTasks(StoreList<Task> tasks) = 0;
    // Runs a write of its own through the backend, then re-reads the table.
    virtual Future<bool> write(const std::string& table, std::function<Future<Done>()> operation) = 0;
  };

  StudyEditor(StudyTables& study, Writes& writes, LocalBackend& backend, const StudyFigures& figures,
              StoreSettings& settings, StudyFollower& follower, Clock& clock);

  // -- tasks --
  // Without an id: a new task.
  Future<bool> saveTask(const std::optional<QString>& id, const TaskFields& fields,
                        const std::optional<TaskFields>& before = std::nullopt);
  // Removes, with the offer to bring it back.
  Future<bool> removeTask(const QString& id);
  // Ticks a task on or off unless it already is.
  void completeTask(const Task& task, bool done = true);
  // Shows the task ticked the other way at once, then stores it; a failed
  // store re-reads the tasks, which takes the tick back.
  void toggleTask(const Task& task);

  // -- events --
  Future<bool> saveEvent(const std::optional<QString>& id, const EventFields& fields,
                         const std::optional<EventFields>& before = std::nullopt);
  Future<bool> removeEvent(const QString& id);

  // -- activities (courses) --
  Future<bool> saveActivity(const std::optional<QString>& id, const ActivityFields& fields,
                            const std::optional<ActivityFields>& before = std::nullopt);
  // The last course is never removed: false, without a text.
  Future<bool> removeCourse(const QString& id);
  bool canRemoveCourse() const;
  // The course moves to another year, or to another period (none: later).
  Future<bool> moveCourseToYear(const Course& course, int year);
  Future<bool> setCoursePeriod(const Course& course, std::optional<int> period);
  // Links the course to its folder on disk.
  Future<bool> setCourseFolder(const QString& courseId, const QString& folder);
  // A new attempt of a course with a final grade: the final grade then
  // covers only the earlier attempts, so the new attempt's items count.
  Future<Done> newAttempt(const QString& courseId, int attempt);
  Future<bool> setFinalGrade(const QString& courseId, int attempt, double grade);

  // -- assessments (grade items) --
  // A new one of a final-graded course starts a new attempt.
  Future<bool> saveAssessment(const std::optional<QString>& id, const AssessmentFields& fields,
                              const std::optional<AssessmentFields>& before = std::nullopt);
  Future<bool> saveAssessmentDates(const QString& id, const AssessmentDates& dates,
                                   const std::optional<AssessmentDates>& before = std::nullopt);
  Future<bool> removeAssessment(const QString& id);
  // The result of one: a grade, passed or not, or missed.
  Future<bool> setGrade(const QString& id, double grade);
  Future<bool> setPassed(const QString& id, bool passed);
  Future<bool> markAbsent(const QString& id);
  // Registered for it, or no registration needed.
  Future<bool> setRegistered(const QString& id);
  Future<bool> setRegistrationNotNeeded(const QString& id);

  // -- documents --
  Future<bool> saveDocument(const QString& id, const DocFields& fields,
                            const std::optional<DocFields>& before = std::nullopt);
  Future<bool> uploadDocument(const QByteArray& bytes, const std::optional<QString>& courseId, const QString& kind,
                              const QString& fileName);
  Future<Done> deleteDocument(const Doc& document);
  // Where to open a document: its own web address, or its stored file.
  Future<std::optional<QUrl>> documentUrl(const Doc& document);
  static QString mimeOf(const QString& fileName);
  // Runs of characters outside A-Z, a-z, 0-9, ".", "_" and "-" become one "_".
  static QString safeName(const QString& fileName);

  // -- undo --
  // A deleted row back, with its own id and creation moment.
  Future<bool> restore(const Removed& record);

  // -- the first-run setup: rows go straight to the backend, one after
  // another; a failure leaves the rows made before it --
  Future<bool> setupProgram(const std::optional<QString>& institution, const QString& name,
                            const std::vector<QString>& periodNames, bool trees, int years);
  Future<bool> setupFocus(const std::vector<QString>& names, bool trees);

 private:
  StudyTables& study_;
  Writes& writes_;
  LocalBackend& backend_;
  const StudyFigures& figures_;
  StoreSettings& settings_;
  StudyFollower& follower_;
  Clock& clock_;
};

}  // namespace vamsu::app
