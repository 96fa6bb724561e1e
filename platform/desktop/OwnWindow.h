#pragma once

class QWidget;

namespace vamsu {

// The own app's main window when it is on screen (shown and not minimised):
// the window that "activate the own app" brings forward. None while the
// user has it closed or minimised.
QWidget* ownMainWindow();

// Raises and activates it through the toolkit; nothing when there is none.
void raiseOwnMainWindow();

}  // namespace vamsu
