#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lock/time/Date.h"
#include "platform/notifications/NotificationCenter.h"

namespace vamsu::lock {

// The lock's view of the notification centre's budget and permission. Keeps
// nothing: every answer is read from the centre at the call. The waiting
// members may be called from any thread (see `awaitCenter`).
struct Meldingen {
  // The most requests the centre keeps pending.
  static constexpr std::int64_t budget = 64;
  // The app's reminders: the only requests removed to make room.
  static constexpr std::string_view reminderPrefix = "vamsu.herinnering.";

  // When a pending request fires next; the distant future without a moment.
  static Date fireDate(const PendingNotification& request);
  // Frees room for n requests about to be added, the replaced ones not
  // counted, by removing the reminders that fire last. Never removes any
  // other request, so the excess may stay.
  static void makeRoom(NotificationCenter& center, std::int64_t n, const std::vector<std::string>& replacing);
  // "ja", "nee" or "open".
  static std::string text(NotificationAuthorization status);
  static std::string status(NotificationCenter& center);
  static bool allowed(NotificationCenter& center);
};

}  // namespace vamsu::lock
