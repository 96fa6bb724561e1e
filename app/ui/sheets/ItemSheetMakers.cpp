/*
 * Connects the kinds of sheet that can be opened for a study item to the widgets that show them.
 * Each maker takes the row it needs out of the item variant and builds the sheet under the given
 * parent. The activity and task sheets have makers of their own, which pass their arguments on
 * unchanged.
 */
#include "app/ui/sheets/ItemSheetMakers.h"

#include <variant>

#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/ActivitySheet.h"
#include "app/ui/sheets/AssessmentSheet.h"
#include "app/ui/sheets/ResultSheet.h"
#include "app/ui/sheets/TaskSheet.h"
#include "app/ui/sheets/TaskView.h"

namespace vamsu::app {

// Has to run before a sheet is opened through these makers. The kind and the item must agree:
// std::get throws std::bad_variant_access when, say, Date comes with a Task.
void installItemSheets() {
  setActivitySheetMaker([](const ActivitySheetArgs& args, QWidget* parent) { return new ActivitySheet(args, parent); });
  setTaskSheetMaker([](const TaskSheetArgs& args, QWidget* parent) { return new TaskSheet(args, parent); });
  setItemSheetMaker(ItemSheet::Event, [](const StudyItem& item, QWidget* parent) -> QWidget* {
    return new EventSheet(std::get<AgendaEvent>(item), std::nullopt, parent);
  });
  setItemSheetMaker(ItemSheet::Date, [](const StudyItem& item, QWidget* parent) -> QWidget* {
    return new DateSheet(std::get<GradeItem>(item), parent);
  });
  setItemSheetMaker(ItemSheet::Assessment, [](const StudyItem& item, QWidget* parent) -> QWidget* {
    const GradeItem& grade = std::get<GradeItem>(item);
    return new AssessmentSheet(grade.courseId, grade, std::nullopt, parent);
  });
  setItemSheetMaker(ItemSheet::Result, [](const StudyItem& item, QWidget* parent) -> QWidget* {
    return new ResultSheet(std::get<GradeItem>(item), parent);
  });
  setItemSheetMaker(ItemSheet::TaskView, [](const StudyItem& item, QWidget* parent) -> QWidget* {
    // Only the task's id is handed over, not the row itself.
    return new TaskView(std::get<Task>(item).id, parent);
  });
  setItemSheetMaker(ItemSheet::Registration, [](const StudyItem& item, QWidget* parent) -> QWidget* {
    return new RegistrationSheet(std::get<Registration>(item).item, parent);
  });
}

}  // namespace vamsu::app
