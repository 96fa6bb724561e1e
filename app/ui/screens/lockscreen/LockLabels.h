#pragma once

#include <QString>

namespace vamsu::app {

class FocusControl;

// How touching works from the app without a touchpoint.
enum class AppTapMode { tagOnly, free, strictOut };

// "Uit", "In- en uittikken" or "Alleen intikken".
QString appTapModeLabel(AppTapMode mode);
// The name of the permission the lock needs.
QString lockPermissionTitle();
// The value of the touching row: "Aftellen · 25 min" while focus counts
// down, else the touch-out word.
QString tikkenRowLabel(const FocusControl& store);

}  // namespace vamsu::app
