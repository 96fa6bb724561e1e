#pragma once

#include <QString>

#include <vector>

#include "app/data/grades/Grading.h"

// What the course page's grade parts show, without a screen: the figures of
// the grade summary, the first value of the what-if card and the items of
// the "Doorschuiven" menu. Their texts are Dutch in every language.
namespace vamsu::app {

struct Period;

struct GradeFigure {
  enum class Tone { Text, Warn, Button };
  QString value;
  QString label;
  Tone tone = Tone::Text;
  bool operator==(const GradeFigure&) const = default;
};

// The course grade, the grade so far and the grade still needed, each only
// when it applies.
std::vector<GradeFigure> gradeSummaryOf(const CourseResult& result);

// The grade the what-if card starts at: the needed grade rounded up to a
// tenth, held within 1 to 10.
double whatIfStart(double needed);

struct MoveOnItem {
  QString label;
  QString value;  // "jaar", "later" or a period's number
  bool operator==(const MoveOnItem&) const = default;
};

// "Jaar <next>" while the course's year is below the programme's years,
// every other period of the programme, and "Later" when it has a period.
std::vector<MoveOnItem> moveOnItems(const Course& course, int programYears, const std::vector<Period>& periods);

}  // namespace vamsu::app
