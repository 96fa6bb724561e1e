#include "app/ui/root/ScreenMakers.h"

namespace vamsu::app {

void installScreenMakers() {
  static const bool installed = [] {
    // Each screen adds its maker here.
    return true;
  }();
  (void)installed;
}

}  // namespace vamsu::app
