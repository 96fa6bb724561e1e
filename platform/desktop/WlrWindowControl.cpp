#include "platform/desktop/WindowControls.h"

namespace vamsu {
std::unique_ptr<WindowControl> makeWlrWindowControl(AppIdentifier, const QString&) { return nullptr; }
}  // namespace vamsu
