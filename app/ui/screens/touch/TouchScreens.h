#pragma once

namespace vamsu::app::touch {

// Installs the touch moment (the kit's and the focus parts' interfaces),
// the shell's touch listener and the bypass notice's start scene.
void installTouchScreens();

}  // namespace vamsu::app::touch
