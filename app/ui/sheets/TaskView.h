#pragma once

#include <QString>

#include "app/core/Future.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/sheets/SheetParts.h"

namespace vamsu::app {

class KitLabel;
class PrimaryButton;
class TrackButton;

// Asks for registration for a test: opens the programme's registration
// page, or notes that the user registered or need not.
class RegistrationSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  RegistrationSheet(GradeItem item, QWidget* parent);

  PrimaryButton* registerButton() const { return register_; }
  TrackButton* registeredButton() const { return registered_; }
  QWidget* notNeededButton() const { return notNeeded_; }

 private:
  void fill();
  // The sheet closes once the write succeeded.
  void closeAfter(Future<bool> written);

  GradeItem item_;
  PrimaryButton* register_ = nullptr;
  QWidget* registerGap_ = nullptr;
  TrackButton* registered_ = nullptr;
  QWidget* notNeeded_ = nullptr;
};

// A task read-only: its course and due day, notes, a focus button (or the
// running block's clock) and an edit button; its save button ticks it off
// or opens it again. It follows the store and is empty once the task is
// gone.
class TaskView : public KitWidget {
  Q_OBJECT

 public:
  TaskView(const QString& taskId, QWidget* parent);

  SheetFrame* frame() const { return frame_; }
  // The parts shown now; none when the task is gone or the part is not shown.
  KitLabel* dueLabel() const { return due_; }
  KitLabel* courseLabel() const { return course_; }
  QWidget* actionRow() const { return actions_; }
  QWidget* focusButton() const { return focus_; }
  QWidget* editButton() const { return edit_; }
  QWidget* clock() const { return clock_; }

  // Focus runs on this task: on it, or on its course without a task.
  static bool focusOn(const Task& task, const std::optional<QString>& sessionTask,
                      const std::optional<QString>& sessionCourse);

 private:
  struct Face;
  Face faceNow() const;
  void fill();
  void build(const Face& face);

  QString taskId_;
  std::shared_ptr<Face> shown_;
  QWidget* content_ = nullptr;
  SheetFrame* frame_ = nullptr;
  KitLabel* due_ = nullptr;
  KitLabel* course_ = nullptr;
  QWidget* actions_ = nullptr;
  QWidget* focus_ = nullptr;
  QWidget* edit_ = nullptr;
  QWidget* clock_ = nullptr;
};

}  // namespace vamsu::app
