/*
 * Works out a course's result, what it would be with a supposed grade, and which items still wait
 * for one. The answers are computed afresh from the grade items on each call and nothing is stored
 * here. An item covered by the course's final grade counts as closed, just like one with its own
 * result. needsResult builds on the others: it asks resultOf, openImprovement and isLastOpen in
 * turn.
 */
#include <algorithm>

#include "app/data/store/figures/StudyFigures.h"
#include "app/l10n/Formats.h"

// The grade screens' questions about a course, its items and attempts, over
// the loaded tables.
namespace vamsu::app {
namespace {

bool isBonus(const GradeItem& item) { return item.kind == QLatin1String("bonus"); }

}  // namespace

CourseResult StudyFigures::resultOf(const Course& course) const { return resultFor(course, itemsOf(course.id)); }

// Fills the grade into a copy of the items, and only into the earliest attempt with open counting
// items: with open items in attempts 1 and 2, attempt 2 stays open. With nothing open the real
// result comes back.
CourseResult StudyFigures::whatIf(const Course& course, double grade) const {
  std::vector<GradeItem> items = itemsOf(course.id);
  const auto openCounting = [&](const GradeItem& item) {
    return countsInGrade(item) && !item.grade && !item.passed && !item.absent && !coveredByFinal(course, item);
  };
  std::optional<int> first;
  for (const GradeItem& item : items) {
    if (openCounting(item)) first = first ? std::min(*first, item.attempt) : item.attempt;
  }
  if (!first) return resultOf(course);
  for (GradeItem& item : items) {
    if (openCounting(item) && item.attempt == *first) item = item.withGrade(grade);
  }
  return resultFor(course, items);
}

bool StudyFigures::settled(const GradeItem& item) const {
  const Course* course = findCourse(item.courseId);
  return course && coveredByFinal(*course, item);
}

// Never looks at the item's own result, so callers check that first. Bonus items and later
// attempts don't count as open.
bool StudyFigures::isLastOpen(const GradeItem& item) const {
  const Course* course = findCourse(item.courseId);
  for (const GradeItem& other : *study_.gradeItems()) {
    if (other.id == item.id || other.courseId != item.courseId || isBonus(other) || other.attempt > item.attempt) {
      continue;
    }
    if (!hasResult(other) && !(course && coveredByFinal(*course, other))) return false;
  }
  return true;
}

bool StudyFigures::needsResult(const GradeItem& item) const {
  const Course* course = findCourse(item.courseId);
  const auto covered = [&](const GradeItem& i) { return course && coveredByFinal(*course, i); };
  if (hasResult(item) || isBonus(item) || covered(item)) return false;
  // In a passed course only the items of an open improvement attempt are still asked for.
  if (course && resultOf(*course).passed && openImprovement(*course) != item.attempt) return false;
  if (item.date) {
    const QDate day = today(clock_).date();
    // Strictly before today: a test that ends today is not asked for yet.
    return (item.endDate ? *item.endDate : *item.date) < day;
  }
  if (item.isExam()) {
    for (const GradeItem& other : *study_.gradeItems()) {
      if (other.courseId == item.courseId && other.attempt > item.attempt) return true;
    }
    return course && course->status == CourseStatus::awaiting;
  }
  // An undated item that is no exam is asked for only once the rest is closed and at least one
  // other item really is, so a lone item stays quiet.
  if (!isLastOpen(item)) return false;
  for (const GradeItem& other : *study_.gradeItems()) {
    if (other.id != item.id && other.courseId == item.courseId && !isBonus(other) && other.attempt <= item.attempt &&
        (hasResult(other) || covered(other))) {
      return true;
    }
  }
  return false;
}

std::optional<int> StudyFigures::openImprovement(const Course& course) const {
  if (!course.improvementAttempt) return std::nullopt;
  const int improvement = *course.improvementAttempt;
  // A final grade without an attempt counts for attempt 1, so an improvement in attempt 2 stays
  // open; a final grade for attempt 2 closes it.
  const int decided = course.finalGrade ? course.finalAttempt.value_or(1) : 0;
  if (decided >= improvement) return std::nullopt;
  bool any = false, unanswered = false;
  for (const GradeItem& item : *study_.gradeItems()) {
    if (item.courseId != course.id || item.attempt != improvement || isBonus(item)) continue;
    if (item.isExam() && item.absent) return std::nullopt;
    any = true;
    if (!hasResult(item)) unanswered = true;
  }
  // An improvement attempt without items yet is still open.
  if (!any || unanswered) return improvement;
  return std::nullopt;
}

bool StudyFigures::registrationOn() const {
  const std::optional<Program> active = program();
  return active && active->registrationOpenDays && active->registrationCloseDays;
}

int StudyFigures::nextAttempt(const QString& courseId) const {
  const Course* course = findCourse(courseId);
  int attempt = course && course->finalGrade ? course->finalAttempt.value_or(1) : 1;
  for (const GradeItem& item : *study_.gradeItems()) {
    if (item.courseId == courseId) attempt = std::max(attempt, item.attempt);
  }
  return attempt + 1;
}

bool StudyFigures::hasChanceLeft(const Course& course) const {
  int highest = 0;
  for (const GradeItem& item : *study_.gradeItems()) {
    if (item.courseId != course.id || isBonus(item)) continue;
    if (!hasResult(item) && !coveredByFinal(course, item)) return true;
    highest = std::max(highest, item.attempt);
  }
  // Without items, or with only attempt 1 closed, a chance is left; once attempt 2 is closed too,
  // none is.
  return highest < 2;
}

}  // namespace vamsu::app
