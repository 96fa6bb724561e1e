#include "app/ui/root/ScreenMakers.h"

#include "app/ui/course/CourseDetailScreen.h"

namespace vamsu::app {

void installScreenMakers() {
  static const bool installed = [] {
    // Each screen adds its maker here.
    installCoursePage();
    return true;
  }();
  (void)installed;
}

}  // namespace vamsu::app
