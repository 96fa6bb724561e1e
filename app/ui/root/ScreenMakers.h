#pragma once

namespace vamsu::app {

// Installs the makers through which screens reach each other (course page,
// item and activity sheets, the shell's focus places), once per process:
// the app calls it before its first page, so a test may put makers of its
// own after calling it; `again` puts the real ones back.
void installScreenMakers(bool again = false);

}  // namespace vamsu::app
