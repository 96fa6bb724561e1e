#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The values an edit sheet gives for one study row, typed: the study editor
// (`StudyEditor`) knows each table's and column's name and writes them. A
// field left none is written as null.
namespace vamsu::app {

// "tasks"
struct TaskFields {
  QString title;
  std::optional<QString> courseId;
  std::optional<QDate> dueDate;
  QString priority;
  std::optional<QString> kind;
  std::optional<QString> notes;
  bool operator==(const TaskFields&) const = default;
};

// "events"
struct EventFields {
  QString title;
  std::optional<QString> courseId;
  QString kind;
  std::optional<QDate> date;
  std::optional<int> startTime;  // minutes into the day
  std::optional<int> endTime;
  std::optional<QString> location;
  std::optional<QString> notes;
  bool operator==(const EventFields&) const = default;
};

// "courses", as the activity sheet edits one. A new one also gets the
// active programme, a place before the others and the status "busy".
struct ActivityFields {
  QString name;
  std::optional<double> weeklyGoal;  // hours per week
  int color = 0;
  bool operator==(const ActivityFields&) const = default;
};

// "grade_items", as the assessment sheet edits one. A new one also gets
// the place after its course's other items.
struct AssessmentFields {
  std::optional<QString> courseId;
  QString name;
  QString kind;
  int attempt = 1;
  std::optional<QDate> date;
  std::optional<QDate> endDate;
  std::optional<int> startTime;
  std::optional<int> endTime;
  std::optional<QString> location;
  std::optional<double> weight;
  std::optional<double> grade;
  std::optional<bool> passed;
  std::optional<bool> absent;
  std::optional<QString> notes;
  std::optional<bool> registrationRequired;
  bool registered = false;
  bool operator==(const AssessmentFields&) const = default;
};

// The moment and place of a grade item.
struct AssessmentDates {
  std::optional<QDate> date;
  std::optional<QDate> endDate;
  std::optional<int> startTime;
  std::optional<int> endTime;
  std::optional<QString> location;
  bool operator==(const AssessmentDates&) const = default;
};

// "documents"
struct DocFields {
  QString title;
  std::optional<QString> author;
  std::optional<QString> courseId;
  QString kind;
  bool operator==(const DocFields&) const = default;
};

}  // namespace vamsu::app
