#include "platform/desktop/WindowControls.h"

namespace vamsu {
std::unique_ptr<WindowControl> makeKWinWindowControl(const QDBusConnection&, AppIdentifier) { return nullptr; }
}  // namespace vamsu
