#pragma once

#include <optional>
#include <vector>

#include "app/data/study/StudyRows.h"

// A course's result from its grade items, on the scale 1 to 10. Nothing here
// rounds a grade: only the screens do, when they show one.
namespace vamsu::app {

// A grade reaches the pass mark when it is at most this much below it, so
// that an average such as 5.749999999999999 passes at 5.75.
inline constexpr double kPassSlack = 0.000000001;

bool reachesPassMark(double grade, double passMark);

struct CourseResult {
  std::optional<double> grade;  // the grade to show
  bool isFinal = false;         // `grade` is the course's final grade
  std::optional<double> soFar;  // average of the graded parts of an open attempt
  std::optional<double> needed;  // average still needed on the open weight
  bool passed = false;
  int attempts = 0;
  bool missedLater = false;  // absent at an attempt after the last decided one
  bool sufficient = false;   // `grade` reaches the pass mark
  bool onlyRequirements = false;  // only open pass/fail requirements stand in the way

  bool operator==(const CourseResult&) const = default;
};

// A weight above 0, or no weight on an exam.
bool countsInGrade(const GradeItem& item);

// The weight of each of one attempt's counting items, in their order: their
// own weights when all have one; 100 for a lone unweighted item; none when
// an unweighted exam stands among others (the attempt is then only decided
// or not).
std::optional<std::vector<double>> partWeights(const std::vector<GradeItem>& attempt);

// The course has a final grade and the item's attempt is at most the final
// attempt (1 when unset).
bool coveredByFinal(const Course& course, const GradeItem& item);

// A grade, a pass or fail, or marked absent.
bool hasResult(const GradeItem& item);

// The result of a course from its grade items in "sort" order.
CourseResult resultFor(const Course& course, const std::vector<GradeItem>& items);

}  // namespace vamsu::app
