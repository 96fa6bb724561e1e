#pragma once

namespace vamsu::app {

// Shows or hides the executable's floating panel ("zweef" on
// "vamsu/menubalk"); nobody waits for an answer.
void toggleFloatingPanel();

}  // namespace vamsu::app
