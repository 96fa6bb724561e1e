#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/desktop/WindowControl.h"

namespace vamsu {

// What decides how this session's windows are reached.
struct SessionFacts {
  QString qtPlatform;       // "xcb", "wayland", "offscreen", ...
  QString sessionType;      // XDG_SESSION_TYPE
  QStringList desktops;     // XDG_CURRENT_DESKTOP, split at ':'
  bool x11Display = false;  // DISPLAY set
  bool waylandDisplay = false;
  bool kwinOnBus = false;            // org.kde.KWin on the session bus
  bool gnomeExtensionOnBus = false;  // the own GNOME Shell extension's name

  // This process's facts: its environment and the session bus's names.
  static SessionFacts gather();
};

enum class WindowControlKind { None, KWin, X11, GnomeShell, Wlroots, Freezer };

// KDE: its KWin script (never a freeze: KWin kills a frozen app that does
// not answer); any other X11 session: xcb; GNOME on Wayland: the extension,
// else freezing; other Wayland: the wlroots protocol (freezing where the
// compositor lacks it). An app drawn off screen has no desktop to control.
WindowControlKind chooseWindowControl(const SessionFacts& facts);

// The control of this session, made as `chooseWindowControl` says, falling
// back as it says when the chosen one cannot start. Never none.
std::unique_ptr<WindowControl> makeWindowControl();

// The state file of frozen units: $XDG_STATE_HOME/TIRLU/bevroren.json.
QString frozenUnitsFile();

}  // namespace vamsu
