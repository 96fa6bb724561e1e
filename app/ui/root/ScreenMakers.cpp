#include "app/ui/root/ScreenMakers.h"

#include "app/ui/sheets/ItemSheetMakers.h"

namespace vamsu::app {

void installScreenMakers() {
  static const bool installed = [] {
    // Each screen adds its maker here.
    installItemSheets();
    return true;
  }();
  (void)installed;
}

}  // namespace vamsu::app
