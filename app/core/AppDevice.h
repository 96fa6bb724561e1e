#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "app/core/Future.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// What the executable tells about the installed app: "versie", "build" and
// "os" of "vamsu/app" "info".
struct DeviceFacts {
  QString version;
  QString build;
  QString os;
  bool operator==(const DeviceFacts&) const = default;
};

// The background-refresh status some devices report ("achtergrond").
struct BackgroundRefresh {
  QString status;
  bool lowPower = false;
  bool operator==(const BackgroundRefresh&) const = default;
};

// Facts about the app and the device, asked of the executable over
// "vamsu/app". A missing handler or a platform error is an empty answer,
// never a failure the caller sees.
class AppDevice {
 public:
  // How a method of "vamsu/app" is asked: the answer, or null when there
  // is none. Tests put their own in.
  using Caller = std::function<void(const std::string& method, std::function<void(const Json&)> done)>;

  // The facts; kept for the rest of the run after the first good answer, so
  // later calls ask nothing. An answer without a version asks again next
  // time.
  static Future<std::optional<DeviceFacts>> info();
  // What an earlier call kept, without asking.
  static std::optional<DeviceFacts> kept();
  static Future<std::optional<BackgroundRefresh>> backgroundRefresh();
  // The store's newer version number, when it offers one.
  static Future<std::optional<QString>> playUpdate();
  static Future<Done> openSettings();

  // Replaces the way the executable is asked (none: the executable again),
  // and forgets what was kept.
  static void setCaller(Caller caller);
};

// A page of the product site in a language: the site's root, a folder for
// every language but Dutch, then the path ("#vragen").
QString siteUrl(const QString& path, const QString& language);
// The site's root, a setting of the build; it ends in "/".
QString siteRoot();

}  // namespace vamsu::app
