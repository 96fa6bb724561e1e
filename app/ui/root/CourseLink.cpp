/*
 * Forwards a request to open a course to the one installed link, and drops it silently while none
 * is.
 */
#include "app/ui/root/CourseLink.h"

namespace vamsu::app {

namespace {
CourseLink* installed = nullptr;
}

CourseLink* CourseLink::instance() { return installed; }
void CourseLink::setInstance(CourseLink* link) { installed = link; }

void openCourse(QWidget* context, const QString& courseId) {
  if (installed) installed->openCourse(context, courseId);
}

}  // namespace vamsu::app
