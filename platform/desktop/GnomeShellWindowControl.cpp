#include "platform/desktop/WindowControls.h"

namespace vamsu {
std::unique_ptr<WindowControl> makeGnomeShellWindowControl(const QDBusConnection&, AppIdentifier) { return nullptr; }
}  // namespace vamsu
