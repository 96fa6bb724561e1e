#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "app/core/Future.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class StudyFigures;

// A reminder to register for a test: it carries the one grade item.
struct Registration {
  GradeItem item;
};

// Anything a screen may ask to open; other rows open nothing.
using StudyItem = std::variant<std::monostate, Registration, AgendaEvent, Task, GradeItem, Course, Doc>;

// The sheet that fits a study item.
enum class ItemSheet { None, Registration, Event, TaskView, Result, Date, Assessment };

// Which sheet opens an item, read from the store without following it.
ItemSheet itemSheetFor(const StudyItem& item, const StudyFigures& store);

// How each kind of sheet is made; a sheet's own code installs its maker.
// Without one, the item opens nothing.
using ItemSheetMaker = std::function<QWidget*(const StudyItem& item, QWidget* parent)>;
void setItemSheetMaker(ItemSheet sheet, ItemSheetMaker maker);

// Opens the fitting sheet for an item over the app; returns at once.
void openItem(QWidget* context, const StudyItem& item);

// The course page, made by the page's own code; without it nothing opens.
using CoursePageMaker = std::function<QWidget*(const QString& courseId, QWidget* parent)>;
void setCoursePageMaker(CoursePageMaker maker);

// Pushes the page of a course, wrapped in `CourseInView`, onto the shell's
// page stack when a shell is on screen, else over the window; returns at once.
void openCourse(QWidget* context, const QString& courseId);

// The documents screen, made by its own code; without it nothing opens.
using DocumentsMaker = std::function<QWidget*(bool focusSearch, QWidget* parent)>;
void setDocumentsMaker(DocumentsMaker maker);
// Pushes the documents screen as `openCourse` pushes a course page.
void openDocuments(QWidget* context, bool focusSearch);

// Closes the whole page `context` is on (its back button): pops it off its
// page stack, or ends its route.
void closePage(QWidget* context);

// What the activity sheet opens on: a new activity without a course, else
// that course; `goalWheel` picks the weekly goal with a wheel, not a stepper.
struct ActivitySheetArgs {
  std::optional<Course> course;
  bool goalWheel = false;
};

// The activity sheet, made by the sheet's own code; without it nothing opens.
using ActivitySheetMaker = std::function<QWidget*(const ActivitySheetArgs& args, QWidget* parent)>;
void setActivitySheetMaker(ActivitySheetMaker maker);

// Shows the activity sheet over the app. The future holds true when the
// sheet deleted the activity, false when it closed otherwise (or none opened).
Future<bool> openActivitySheet(QWidget* context, const ActivitySheetArgs& args);

// What the task sheet opens on: that task, or a new one with an optional
// course and due date.
struct TaskSheetArgs {
  std::optional<Task> task{};
  std::optional<QString> course{};
  std::optional<QDate> due{};
};

// The task sheet, made by the sheet's own code; without it nothing opens.
using TaskSheetMaker = std::function<QWidget*(const TaskSheetArgs& args, QWidget* parent)>;
void setTaskSheetMaker(TaskSheetMaker maker);

// Shows the task sheet over the app; returns at once.
void openTaskSheet(QWidget* context, const TaskSheetArgs& args);

// A course page on screen: it shows its child and keeps the register of
// the course pages that exist, newest last.
class CourseInView : public KitWidget {
  Q_OBJECT

 public:
  CourseInView(const QString& courseId, QWidget* child, QWidget* parent = nullptr);
  ~CourseInView() override;

  const QString& courseId() const { return courseId_; }
  // The course of the newest course page alive; none without one.
  static std::optional<QString> current();

 private:
  static std::vector<QPointer<CourseInView>>& open();
  QString courseId_;
};

}  // namespace vamsu::app
