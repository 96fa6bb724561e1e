#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/grades/Grading.h"

// The lists of the course page's grade and task blocks, in the order they
// show, and when the grade block offers the next attempt. Without a screen.
namespace vamsu::app {

struct Task;

// By attempt, then date (none counting as 1 January 2100), then "sort".
std::vector<GradeItem> gradeItemsInOrder(std::vector<GradeItem> items);

// The course's tasks: open before done, then by due date (none counting as
// 1 January 2100); otherwise as loaded.
std::vector<Task> courseTasksInOrder(const std::vector<Task>& tasks, const QString& courseId);

// The next attempt is offered when there is a grade or an absence at a
// later attempt, the course is not passed, and every item is decided: it
// has a result, is a bonus, or the final grade covers it (`settled`).
bool offersNextChance(const CourseResult& result, const std::vector<GradeItem>& items,
                      const std::function<bool(const GradeItem&)>& settled);

// "Herkansing plannen" while an improvement attempt is open that has no
// resit yet, else "Toets". Dutch in every language.
QString planLinkText(std::optional<int> openImprovement, const std::vector<GradeItem>& items);

}  // namespace vamsu::app
