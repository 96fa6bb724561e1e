/*
 * Converts tap kinds and breaks to and from their stored form, and tells whether and since when a
 * session is tied to the touchpoint. Unknown text or a malformed break reads as nothing, so
 * callers must handle an empty result.
 */
#include "lock/rules/Session.h"
#include "platform/json/Json.h"

#include <cmath>

namespace vamsu::lock {

// TapKind::lock is stored as "slot"; tapKindFromRaw must keep matching this text.
std::string_view rawValue(TapKind kind) { return kind == TapKind::start ? "start" : "slot"; }

std::optional<TapKind> tapKindFromRaw(std::string_view raw) {
  if (raw == "start") return TapKind::start;
  if (raw == "slot") return TapKind::lock;
  return std::nullopt;
}

Json Break::toJson() const {
  Json json = Json::object();
  json["from"] = secondsSinceReferenceDate(from);
  json["until"] = secondsSinceReferenceDate(until);
  return json;
}

std::optional<Break> Break::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto from = json.find("from");
  const auto until = json.find("until");
  if (from == json.end() || until == json.end() || !from->is_number() || !until->is_number()) return std::nullopt;
  const double f = from->get<double>();
  const double u = until->get<double>();
  if (!std::isfinite(f) || !std::isfinite(u)) return std::nullopt;
  return Break{dateSinceReferenceDate(f), dateSinceReferenceDate(u)};
}

bool Session::usesTapPoint() const {
  return lockedAt.has_value() || startedByTap || lastTapKind == TapKind::start;
}

Date Session::tapPointSince() const {
  // A lock takes precedence over the last tap, even a later one.
  const Date chosen = lockedAt ? *lockedAt : lastTap ? *lastTap : start;
  return later(chosen, start);
}

}  // namespace vamsu::lock
