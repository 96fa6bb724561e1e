/*
 * Orders a course's grade items and tasks for display, and decides from the items whether a next
 * attempt is offered and which text the planning link carries. Both sorts are stable and compare
 * tuples, so entries with equal keys stay in the order they came in. No state is kept between
 * calls.
 */
#include "app/data/grades/CourseLists.h"

#include <QDate>

#include <algorithm>
#include <tuple>

#include "app/data/study/StudyRows.h"

namespace vamsu::app {
namespace {

// Stands in for a missing date in both sorts, which puts undated entries after those dated before
// 2100.
const QDate kNoDate(2100, 1, 1);

}  // namespace

std::vector<GradeItem> gradeItemsInOrder(std::vector<GradeItem> items) {
  std::stable_sort(items.begin(), items.end(), [](const GradeItem& a, const GradeItem& b) {
    return std::make_tuple(a.attempt, a.date.value_or(kNoDate), a.sort) <
           std::make_tuple(b.attempt, b.date.value_or(kNoDate), b.sort);
  });
  return items;
}

std::vector<Task> courseTasksInOrder(const std::vector<Task>& tasks, const QString& courseId) {
  std::vector<Task> mine;
  for (const Task& t : tasks) {
    if (t.courseId == courseId) mine.push_back(t);
  }
  std::stable_sort(mine.begin(), mine.end(), [](const Task& a, const Task& b) {
    // False sorts before true, which is what puts open tasks ahead of done ones.
    return std::make_tuple(a.done, a.dueDate.value_or(kNoDate)) < std::make_tuple(b.done, b.dueDate.value_or(kNoDate));
  });
  return mine;
}

bool offersNextChance(const CourseResult& result, const std::vector<GradeItem>& items,
                      const std::function<bool(const GradeItem&)>& settled) {
  if (!(result.grade || result.missedLater) || result.passed) return false;
  // With no items this holds at once, so a course with just an insufficient final grade gets the
  // offer.
  return std::all_of(items.begin(), items.end(), [&](const GradeItem& item) {
    return hasResult(item) || item.kind == QLatin1String("bonus") || settled(item);
  });
}

QString planLinkText(std::optional<int> openImprovement, const std::vector<GradeItem>& items) {
  const bool hasResit = openImprovement && std::any_of(items.begin(), items.end(), [&](const GradeItem& item) {
                          return item.kind == QLatin1String("resit") && item.attempt == *openImprovement;
                        });
  return openImprovement && !hasResit ? QStringLiteral("Herkansing plannen") : QStringLiteral("Toets");
}

}  // namespace vamsu::app
