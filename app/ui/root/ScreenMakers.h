#pragma once

namespace vamsu::app {

// Installs the makers through which screens reach each other (course page,
// item and activity sheets, the shell's focus places). The app calls it
// once before its first page; tests that need the real screens call it too.
void installScreenMakers();

}  // namespace vamsu::app
