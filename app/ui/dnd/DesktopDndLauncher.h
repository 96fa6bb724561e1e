#pragma once

#include <memory>

class QObject;

namespace vamsu::app {

class DndLauncher;

// The desktop's own do-not-disturb on the session bus, as the sync's
// launcher; it lives as long as `owner`.
DndLauncher* desktopDndLauncher(QObject* owner);

}  // namespace vamsu::app
