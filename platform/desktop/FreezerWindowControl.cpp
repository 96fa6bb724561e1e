#include "platform/desktop/WindowControls.h"

namespace vamsu {
std::unique_ptr<WindowControl> makeFreezerWindowControl(const QDBusConnection&, AppIdentifier, FreezerPlaces) { return nullptr; }
}  // namespace vamsu
