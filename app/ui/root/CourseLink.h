#pragma once

#include <QString>

class QWidget;

namespace vamsu::app {

// The shell's way to a course page, for views outside the shell (the
// forest's picked tree). The shell installs its one link; until then
// opening a course does nothing.
class CourseLink {
 public:
  virtual ~CourseLink() = default;
  // Pushes the course page of `courseId` on the navigator nearest `context`.
  virtual void openCourse(QWidget* context, const QString& courseId) = 0;

  static CourseLink* instance();
  // The caller keeps `link` alive while it is installed; none uninstalls.
  static void setInstance(CourseLink* link);
};

void openCourse(QWidget* context, const QString& courseId);

}  // namespace vamsu::app
