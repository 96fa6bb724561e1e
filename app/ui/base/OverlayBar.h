#pragma once

class QAbstractScrollArea;

namespace vamsu::app {

// Puts the scroll bar of `area` over the right edge of its viewport instead
// of beside it, shown only while there is something to scroll. So the bar
// takes no width from the content: a column whose height follows its width
// (texts that wrap, a long word set smaller where it is narrower) could
// otherwise need the bar at one width and not at the other, and make it
// come and go for ever.
void overlayScrollBar(QAbstractScrollArea* area);

}  // namespace vamsu::app
