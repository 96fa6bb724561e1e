#pragma once

namespace vamsu::channels {

// The named method channels between App and the executable.
inline constexpr const char* kLock = "vamsu/zuvezi";
inline constexpr const char* kMenuBar = "vamsu/menubalk";
inline constexpr const char* kLiveFocus = "vamsu/live_focus";
inline constexpr const char* kFiles = "vamsu/bestanden";
inline constexpr const char* kAppInfo = "vamsu/app";

// Called by App, served by nobody on this platform: every call falls back.
inline constexpr const char* kNotifications = "vamsu/meldingen";
inline constexpr const char* kWidget = "vamsu/widget";
inline constexpr const char* kIsland = "vamsu/eiland";
inline constexpr const char* kSlot = "vamsu/slot";

}  // namespace vamsu::channels
