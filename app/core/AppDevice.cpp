/*
 * Asks the executable one question per method name and turns each JSON reply into a typed answer.
 * The questions go through ask, which prefers a caller that was set over the host channel and
 * returns a future that settles with the reply. Replies are checked for their shape before they
 * are read, so a null or odd one becomes an empty optional. The caller and the kept facts are
 * statics without a lock, shared by the whole process.
 */
#include "app/core/AppDevice.h"

#include "app/core/HostCall.h"
#include "platform/json/Json.h"

#ifndef TIRLU_SITE_ROOT
#error "the product site's root is a setting of the build"
#endif

namespace vamsu::app {
namespace {

const char* const kChannel = "vamsu/app";

AppDevice::Caller& caller() {
  static AppDevice::Caller c;
  return c;
}

std::optional<DeviceFacts>& keptFacts() {
  static std::optional<DeviceFacts> facts;
  return facts;
}

Future<Json> ask(const std::string& method) {
  Future<Json> answer;
  // This copy shares its state with the returned future, so the reply may come during the call or
  // after it.
  auto done = [answer](const Json& value) { answer.complete(value); };
  if (caller()) {
    caller()(method, done);
  } else {
    callHost(kChannel, method, Json::object(), Json(nullptr), done);
  }
  return answer;
}

std::optional<QString> textAt(const Json& map, const char* key) {
  if (!map.is_object()) return std::nullopt;
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

Future<std::optional<DeviceFacts>> AppDevice::info() {
  if (keptFacts()) return Future<std::optional<DeviceFacts>>::ready(keptFacts());
  return ask("info").then([](const Json& reply) -> std::optional<DeviceFacts> {
    const auto version = textAt(reply, "versie");
    const auto build = textAt(reply, "build");
    const auto os = textAt(reply, "os");
    // Build and os must be strings but may be empty; version must also have text.
    if (!version || version->isEmpty() || !build || !os) return std::nullopt;
    // Of two first calls at once, the later answer stays.
    keptFacts() = DeviceFacts{*version, *build, *os};
    return keptFacts();
  });
}

std::optional<DeviceFacts> AppDevice::kept() { return keptFacts(); }

Future<std::optional<BackgroundRefresh>> AppDevice::backgroundRefresh() {
  return ask("achtergrond").then([](const Json& reply) -> std::optional<BackgroundRefresh> {
    const auto status = textAt(reply, "status");
    if (!status) return std::nullopt;
    // A status was found, so reply is an object and can be searched; a missing or non-boolean flag
    // counts as false.
    const auto low = reply.find("zuinig");
    return BackgroundRefresh{*status, low != reply.end() && low->is_boolean() && low->get<bool>()};
  });
}

Future<std::optional<QString>> AppDevice::playUpdate() {
  return ask("update").then([](const Json& reply) -> std::optional<QString> {
    if (!reply.is_number_integer()) return std::nullopt;
    const auto number = reply.get<std::int64_t>();
    if (number < 1) return std::nullopt;
    return QString::number(number);
  });
}

Future<Done> AppDevice::openSettings() {
  return ask("instellingen").then([](const Json&) { return Done{}; });
}

void AppDevice::setCaller(Caller c) {
  caller() = std::move(c);
  keptFacts().reset();
}

QString siteRoot() { return QStringLiteral(TIRLU_SITE_ROOT); }

QString siteUrl(const QString& path, const QString& language) {
  QString url = siteRoot();
  // With "en" and "#vragen" the root is followed by "en/#vragen"; with "nl" or no language, by
  // "#vragen" alone.
  if (!language.isEmpty() && language != QStringLiteral("nl")) url += language + QLatin1Char('/');
  return url + path;
}

}  // namespace vamsu::app
