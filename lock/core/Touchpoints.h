#pragma once

#include <QByteArray>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lock/core/ZuveziDefaults.h"
#include "lock/rules/Choosing.h"
#include "lock/time/Date.h"
#include "platform/prefs/PrefValue.h"

namespace vamsu::lock {

// The touchpoints the device knows: the recent ones ("zuvezi.bekend", newest
// first, at most 20), the paired ones ("zuvezi.tikpunten", cached), the
// deactivated ones, their kinds and names, and how touching works without a
// touchpoint (the app-tap mode).
class Touchpoints {
 public:
  explicit Touchpoints(ZuveziDefaults& defaults);
  Touchpoints(const Touchpoints&) = delete;
  Touchpoints& operator=(const Touchpoints&) = delete;

  // Whether a camera touchpoint is paired. False until the lock channel's
  // registration installs the camera pairing's test.
  using PairedTest = bool (*)();
  static bool cameraPaired();
  static void setCameraPaired(PairedTest test);

  // 12 symbols of the touchpoint alphabet; a table code begins with "zt".
  static bool isTouchpointCode(std::string_view code);
  static bool isTableCode(std::string_view code);
  // The paired touchpoints as stored.
  std::vector<PrefMap> paired();
  // The touchpoints the device knows: recent, then paired, each code once,
  // deactivated ones left out.
  std::vector<PrefMap> known();
  // Keeps the touchpoint at the head of the recent ones, at most 20.
  void remember(const std::string& code, const std::optional<QByteArray>& uid,
                const std::optional<std::string>& stuk, Date now);
  bool isDeactivated(const std::string& code, const std::optional<QByteArray>& uid) const;
  // The kind of a known touchpoint; "blok", "pas" or "sleutelhanger".
  std::optional<std::string> pointStuk(const std::string& code);
  static std::optional<std::string> stuk(const PrefValue* value);
  std::string pointName(const std::string& code);
  AppTap appTapMode() const;

  // The paired touchpoints as last read: the stored list and its decoded
  // entries. The notification planning reads it off the UI thread.
  std::optional<std::pair<PrefList, std::vector<PrefMap>>> pairedCache;
  std::mutex pairedLock;  // guards pairedCache

 private:
  ZuveziDefaults& defaults_;
};

}  // namespace vamsu::lock
