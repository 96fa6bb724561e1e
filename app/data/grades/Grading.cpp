/*
 * Works out a course's result by splitting its items into those the final grade covers and the
 * open ones, then walking the open counting items attempt by attempt. Each attempt ends up missed,
 * decided or still open, and the best average is weighed against the final grade. Requirements
 * carry no average but can hold back a pass that rests on one.
 */
#include "app/data/grades/Grading.h"

#include <algorithm>
#include <map>

namespace vamsu::app {

bool reachesPassMark(double grade, double passMark) { return grade >= passMark - kPassSlack; }

bool countsInGrade(const GradeItem& item) {
  // An explicit weight goes before the kind of item, so an exam with weight 0 does not count.
  if (item.weight) return *item.weight > 0;
  return item.isExam();
}

std::optional<std::vector<double>> partWeights(const std::vector<GradeItem>& attempt) {
  const auto unweighted = std::count_if(attempt.begin(), attempt.end(), [](const GradeItem& i) { return !i.weight; });
  if (unweighted == 0) {
    std::vector<double> weights;
    weights.reserve(attempt.size());
    for (const GradeItem& item : attempt) weights.push_back(*item.weight);
    return weights;
  }
  if (unweighted == 1 && attempt.size() == 1) return std::vector<double>{100.0};
  return std::nullopt;
}

bool coveredByFinal(const Course& course, const GradeItem& item) {
  return course.finalGrade.has_value() && item.attempt <= course.finalAttempt.value_or(1);
}

bool hasResult(const GradeItem& item) { return item.grade || item.passed || item.absent; }

CourseResult resultFor(const Course& course, const std::vector<GradeItem>& items) {
  const double passMark = course.passMark;
  const std::optional<double> finalGrade = course.finalGrade;

  std::vector<const GradeItem*> open;  // not covered by the final grade
  for (const GradeItem& item : items) {
    if (!coveredByFinal(course, item)) open.push_back(&item);
  }
  // The map runs through the attempts in ascending order, so the values overwritten in the loop
  // below end up belonging to the latest attempt concerned.
  std::map<int, std::vector<GradeItem>> byAttempt;
  for (const GradeItem* item : open) {
    if (countsInGrade(*item)) byAttempt[item->attempt].push_back(*item);
  }

  int decided = finalGrade ? course.finalAttempt.value_or(1) : 0;
  int taken = finalGrade ? 1 : 0;
  std::optional<double> best, soFar, needed;
  int missed = 0;
  for (const GradeItem* item : open) {
    // Absences at items without a positive weight are gathered here, since most of these never
    // reach the groups below.
    if (item->absent && !(item->weight && *item->weight > 0)) missed = std::max(missed, item->attempt);
  }

  for (const auto& [attempt, group] : byAttempt) {
    // One absence voids the whole attempt: it counts as taken, but gives no average and does not
    // move `decided`.
    if (std::any_of(group.begin(), group.end(), [](const GradeItem& i) { return i.absent; })) {
      missed = std::max(missed, attempt);
      ++taken;
      continue;
    }
    const auto weights = partWeights(group);
    if (!weights) {
      // Without usable weights there is no average to take, so the attempt can become decided but
      // never changes the grade.
      if (std::all_of(group.begin(), group.end(), hasResult)) {
        decided = attempt;
        ++taken;
      }
      continue;
    }
    double total = 0, graded = 0, sum = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
      total += (*weights)[i];
      if (group[i].grade) {
        graded += (*weights)[i];
        sum += (*weights)[i] * *group[i].grade;
      }
    }
    // Exact comparison works because both sums add the same weights in the same order when each
    // part is graded. The total is above 0, as only positive weights or the lone 100 get here.
    if (graded == total) {
      const double average = sum / total;
      if (!best || average > *best) best = average;
      decided = attempt;
      ++taken;
    } else {
      soFar = graded > 0 ? std::optional<double>(sum / graded) : std::nullopt;
      // With pass mark 5.5, a 5.0 at weight 40 and weight 60 still open, the sum is 200: so far
      // 5.0, needed (550 - 200) / 60, about 5.83.
      needed = (passMark * total - sum) / (total - graded);
    }
  }

  CourseResult r;
  if (finalGrade && best) {
    r.grade = *best > *finalGrade ? *best : *finalGrade;
  } else {
    r.grade = finalGrade ? finalGrade : best;
  }
  const auto openRequirements = std::count_if(open.begin(), open.end(), [](const GradeItem* i) {
    return i->isRequirement() && !hasResult(*i);
  });
  // This looks at all items, also those under the final grade, whereas the count of open
  // requirements leaves those out.
  const bool requirementFailed = std::any_of(items.begin(), items.end(), [](const GradeItem& i) {
    return i.isRequirement() && (i.passed == false || i.absent);
  });
  // Requirements hold back only a pass by average; the passed status or a sufficient final grade
  // passes regardless of them.
  r.passed = course.status == CourseStatus::passed || (finalGrade && reachesPassMark(*finalGrade, passMark)) ||
             (best && reachesPassMark(*best, passMark) && openRequirements == 0 && !requirementFailed);
  // Decided at attempt 1 and absent at attempt 2 gives 2 > 1, so the absence counts; a later
  // decided attempt cancels it.
  r.missedLater = !r.passed && missed > decided;
  r.sufficient = r.grade && reachesPassMark(*r.grade, passMark);
  r.isFinal = finalGrade && *r.grade == *finalGrade;
  if (!r.passed) {
    r.soFar = soFar;
    r.needed = needed;
  }
  r.onlyRequirements = !r.passed && r.sufficient && !r.missedLater && openRequirements >= 1 && !requirementFailed;
  r.attempts = taken;
  return r;
}

}  // namespace vamsu::app
