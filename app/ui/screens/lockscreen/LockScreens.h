#pragma once

namespace vamsu::app {

// Installs what the shell reaches of the lock's screens: the settings'
// touching and apps rows, the set-up steps of the offers, and the start
// scenes of the touching sheets and the pickers.
void installLockScreens();

}  // namespace vamsu::app
