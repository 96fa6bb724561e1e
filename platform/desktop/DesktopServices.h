#pragma once

#include <QString>

#include <memory>

#include "platform/desktop/DesktopPin.h"
#include "platform/desktop/StatusTray.h"
#include "platform/desktop/UserAttention.h"

namespace vamsu {

// This desktop's implementations: Qt's status item (a StatusNotifierItem
// where a watcher runs, else the X11 tray), the X11 window manager through
// xcb, and the application's bell and alert.
std::unique_ptr<StatusTray> makeSystemTray();
std::unique_ptr<DesktopPin> makeDesktopPin();
std::unique_ptr<UserAttention> makeUserAttention();

// The clock in a status item's title: the part before its first " · ".
QString statusClock(const QString& title);

}  // namespace vamsu
