#pragma once

namespace vamsu::app {

// Installs the item sheets as the makers of `openItem`, the activity
// sheet's and the task sheet's.
void installItemSheets();

}  // namespace vamsu::app
