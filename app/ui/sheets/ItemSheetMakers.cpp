#include "app/ui/sheets/ItemSheetMakers.h"

#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/ActivitySheet.h"

namespace vamsu::app {

void installItemSheets() {
  setActivitySheetMaker([](const ActivitySheetArgs& args, QWidget* parent) { return new ActivitySheet(args, parent); });
}

}  // namespace vamsu::app
