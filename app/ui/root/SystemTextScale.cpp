/*
 * Makes the text scale on demand as a child of the application object, which deletes it; the
 * QPointer then turns null instead of dangling.
 */
#include "app/ui/root/SystemTextScale.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/core/RunModes.h"
#include "platform/textscale/DesktopTextScale.h"

namespace vamsu::app {

platform::TextScale* systemTextScale() {
  if (underTest()) return nullptr;
  static QPointer<platform::DesktopTextScale> one;
  if (!one) one = new platform::DesktopTextScale(QDBusConnection::sessionBus(),
                                                  platform::DesktopTextScale::standardGsettings(), qApp);
  return one;
}

}  // namespace vamsu::app
