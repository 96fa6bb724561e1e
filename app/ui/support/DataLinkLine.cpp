/*
 * An invisible widget of zero size that refreshes its reminder flag when programs or settings
 * change.
 */
#include "app/ui/support/DataLinkLine.h"

#include "app/data/store/StudyTables.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app {

DataLinkLine::DataLinkLine(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("dataLink"));
  setFixedSize(0, 0);
  StoreScope::follow(this, {&StudyTables::programsChanged, &StoreSettings::settingsChanged}, [this] { fill(); });
  fill();
}

void DataLinkLine::fill() {
  // Without settings in scope the previous answer stands, which is false at first.
  if (const StoreSettings* settings = StoreScope::find<StoreSettings>(this)) remind_ = settings->remindLink();
}

}  // namespace vamsu::app
