/*
 * Turns a course result into the labelled figures of the grade summary, and works out the what-if
 * card's first grade and the choices for moving a course on. The order in which entries are pushed
 * is the order of the returned lists, and the result's optional fields decide which figures
 * appear.
 */
#include "app/data/grades/GradeFigures.h"

#include <algorithm>
#include <cmath>

#include "app/data/study/StudyRows.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {

std::vector<GradeFigure> gradeSummaryOf(const CourseResult& r) {
  std::vector<GradeFigure> out;
  if (r.grade) {
    // The first test also takes in a grade that is not the final one but leaves nothing to be
    // earned. Otherwise an insufficient grade after one attempt, with a needed grade for the next,
    // is labelled as the first chance.
    const QString label = r.isFinal || !r.needed || r.passed ? QStringLiteral("Eindcijfer")
                          : r.attempts <= 1                  ? QStringLiteral("Eerste kans")
                                                             : QStringLiteral("Beste kans");
    out.push_back({fmtGrade(*r.grade), label,
                   r.passed || r.sufficient ? GradeFigure::Tone::Text : GradeFigure::Tone::Warn});
  }
  if (r.soFar) out.push_back({fmtGrade(*r.soFar), QStringLiteral("Tot nu toe"), GradeFigure::Tone::Text});
  if (r.needed && !r.passed && (r.grade || r.soFar)) {
    // Above 10 no grade can make up the gap, while at 1 or below even the lowest grade is enough,
    // so then no figure is added.
    if (*r.needed > 10) {
      out.push_back({QStringLiteral("niet haalbaar"), QStringLiteral("Nodig"), GradeFigure::Tone::Warn});
    } else if (*r.needed > 1) {
      out.push_back({fmtGrade(*r.needed),
                     r.grade ? QStringLiteral("Nodig op de herkansing") : QStringLiteral("Nodig op de rest"),
                     GradeFigure::Tone::Button});
    }
  }
  return out;
}

// The small subtraction keeps floating-point noise from adding a tenth: 5.500000000000001 stays
// 5.5, while 6.23 becomes 6.3.
double whatIfStart(double needed) { return std::clamp(std::ceil((needed - 0.000000001) * 10) / 10, 1.0, 10.0); }

std::vector<MoveOnItem> moveOnItems(const Course& course, int programYears, const std::vector<Period>& periods) {
  std::vector<MoveOnItem> out;
  if (course.year < programYears) {
    out.push_back({QStringLiteral("Jaar ") + QString::number(course.year + 1), QStringLiteral("jaar")});
  }
  for (const Period& p : periods) {
    if (course.period && *course.period == p.number) continue;
    out.push_back({p.name, QString::number(p.number)});
  }
  if (course.period) out.push_back({QStringLiteral("Later"), QStringLiteral("later")});
  return out;
}

}  // namespace vamsu::app
