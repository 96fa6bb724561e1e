#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class StudyTables;

// Which course a focus session takes, the task planned for today and the
// plan told to the lock core, kept in the device settings ("focusvak",
// "focustaak"). The lengths a session runs for are `FocusLengths'`; the
// focus session's side (`FocusControl`) tells a change of course or task
// with its own.
class FocusChoice : public QObject {
  Q_OBJECT

 public:
  // This device's latest choice of course.
  struct Chosen {
    Moment at;
    std::optional<QString> courseId;
  };

  FocusChoice(const StudyTables& study, FileMemory& memory, Clock& clock);
  ~FocusChoice() override;

  // -- the course and the task --
  std::optional<Course> courseOf(const std::optional<QString>& id) const;
  static QStringList focusNames(const QString& word);
  std::optional<Course> defaultFocusCourse() const;
  std::optional<Course> focusPlanCourse() const { return defaultFocusCourse(); }
  std::optional<Course> chosenFocusCourse() const { return courseOf(chosenCourseId_); }
  std::optional<Task> focusPlanTask() const;
  // The choice made today, if any.
  std::optional<Chosen> ownChoice() const;
  const std::optional<Chosen>& lastChoice() const { return lastChoice_; }
  const std::optional<QString>& chosenCourseId() const { return chosenCourseId_; }
  const std::optional<QString>& planTaskId() const { return planTaskId_; }
  const std::optional<QDate>& planTaskDay() const { return planTaskDay_; }
  // A course chosen now (none clears the choice), and the task planned for
  // today (none: no task); both are kept in the device settings.
  void choose(const std::optional<QString>& courseId);
  void setPlanTask(const std::optional<Task>& task);
  // A choice made here, at `at`, of the course a session starts on.
  void startChosen(Moment at, const std::optional<QString>& courseId) { lastChoice_ = Chosen{at, courseId}; }

  // -- the plan --
  static Moment planCourseForever();
  // The course and today's task told to the lock core.
  Future<Done> pushPlan();

  // -- what the load does (the store calls these) --
  // Takes the choice and the task up from the device settings, once per
  // store.
  void recall();
  // The upkeep begins: a course choice of an older version is settled.
  void settleOldChoice();

 private:
  std::optional<Course> namedFocus() const;
  Moment now() const;

  const StudyTables& study_;
  FileMemory& memory_;
  Clock& clock_;

  std::optional<QString> chosenCourseId_;
  bool choiceMade_ = false;
  // A choice an older version kept, settled by the first upkeep.
  std::shared_ptr<const Json> oldChoice_;
  std::optional<Chosen> lastChoice_;
  std::optional<QString> planTaskId_;
  std::optional<QDate> planTaskDay_;
};

}  // namespace vamsu::app
