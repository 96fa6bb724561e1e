/*
 * Sends the "zweef" call over the menu bar channel with a null argument and no callback.
 */
#include "app/data/device/FloatingPanel.h"

#include "app/core/HostCall.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {

void toggleFloatingPanel() { callHost(channels::kMenuBar, "zweef", Json(), Json(), nullptr); }

}  // namespace vamsu::app
