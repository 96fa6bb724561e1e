#pragma once

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::app {

// The desktop's text scale for this process: made on first use on the
// session bus, where it starts reading at once, and kept for the run. None
// under the test marker, whose runs never read the desktop they run on.
platform::TextScale* systemTextScale();

}  // namespace vamsu::app
