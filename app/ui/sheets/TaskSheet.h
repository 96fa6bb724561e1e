/*
 * Two form sheets on a shared base, one for a task and one for an appointment. An optional row
 * held by each sheet sets its mode: with a row it edits that row, without one it makes a new
 * entry. Values picked from a list or calendar, such as the course and the day, have a plain
 * member beside their field, while title and notes are held only as widgets. Both gather their
 * input into one fields struct through values().
 */
#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "app/data/store/study/StudyFields.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/SheetParts.h"
#include "app/ui/sheets/SheetValues.h"
#include "app/ui/sheets/WhenFields.h"

namespace vamsu::app {

class Choice;
class CourseChoice;
class DateField;
class TimeField;

// Creates or edits a task: title, course, due date, priority, kind and
// notes. Saves only what changed; a deletion is offered back for undo.
class TaskSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  TaskSheet(const TaskSheetArgs& args, QWidget* parent);

  bool editing() const { return task_.has_value(); }
  TaskFields values() const;

  QWidget* titleField() const { return title_; }
  CourseChoice* courseChoice() const { return courseChoice_; }
  DateField* dueField() const { return dueField_; }
  Choice* priorityChoice() const { return priorityChoice_; }
  Choice* kindChoice() const { return kindChoice_; }
  QWidget* notesField() const { return notes_; }
  // "Nieuwe afspraak", on a new task only.
  QWidget* newEventButton() const { return newEvent_; }

 private:
  Future<Done> save();
  void newEvent();

  std::optional<Task> task_;
  std::optional<QString> course_;
  std::optional<QDate> due_;
  // Not optional, unlike the course, due day and kind around it: the type leaves no separate state
  // for a task without a priority.
  QString priority_;
  std::optional<QString> kind_;
  QWidget* title_ = nullptr;
  CourseChoice* courseChoice_ = nullptr;
  DateField* dueField_ = nullptr;
  Choice* priorityChoice_ = nullptr;
  Choice* kindChoice_ = nullptr;
  QWidget* notes_ = nullptr;
  QWidget* newEvent_ = nullptr;
  OnlyChanges<TaskFields> changes_;
};

// Creates or edits an appointment of the agenda.
class EventSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  EventSheet(std::optional<AgendaEvent> event, std::optional<QDate> datePreset, QWidget* parent);

  static void show(QWidget* context, std::optional<AgendaEvent> event, std::optional<QDate> datePreset = std::nullopt);

  bool editing() const { return event_.has_value(); }
  EventFields values() const;

  QWidget* titleField() const { return title_; }
  CourseChoice* courseChoice() const { return courseChoice_; }
  Choice* kindChoice() const { return kindChoice_; }
  DateField* dateField() const { return dateField_; }
  // Goes through times_, which is null until it is filled, so this and endField() may be called
  // only once the pair exists.
  TimeField* startField() const { return times_->startField(); }
  TimeField* endField() const { return times_->endField(); }

 private:
  Future<Done> save();

  std::optional<AgendaEvent> event_;
  std::optional<QString> course_;
  QString kind_;
  QDate date_;
  QWidget* title_ = nullptr;
  CourseChoice* courseChoice_ = nullptr;
  Choice* kindChoice_ = nullptr;
  DateField* dateField_ = nullptr;
  // TimePair is no QWidget, so no Qt parent deletes it and the sheet owns it here. Its fields call
  // back into it on a pick, so it has to live as long as they can be used.
  std::unique_ptr<TimePair> times_;
  QWidget* location_ = nullptr;
  QWidget* notes_ = nullptr;
  OnlyChanges<EventFields> changes_;
};

}  // namespace vamsu::app
