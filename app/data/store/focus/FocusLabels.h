#pragma once

#include <QString>

#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/study/StudyRows.h"

namespace vamsu::app {

// A course as a focus session and the plan name it: its short name, else its
// name.
inline QString sessionCourseLabel(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
}

// The answer of a stop that recorded nothing here: "uit" (nothing to stop),
// "ongedaan" (undone within its first minute) or "slot" (only a touch may).
inline StopResult nothingStopped(const char* outcome = "uit") {
  StopResult r;
  r.outcome = QString::fromLatin1(outcome);
  return r;
}

}  // namespace vamsu::app
