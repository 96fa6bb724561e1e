/*
 * Writes a lead to its stored JSON and reads it back. toJson leaves out absent optional values,
 * and fromJson takes a missing or null optional key as absent, so the two agree. A known key with
 * a value of the wrong type, or a missing required key, makes fromJson return nothing instead of a
 * partly filled lead.
 */
#include "lock/rules/Lead.h"

#include <cmath>

#include "lock/rules/Minutes.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

// An optional key reads as absent when it is missing or null.
const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<double> finiteNumber(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double d = value->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// A whole number of minutes, written as an integer; a float with no fraction
// is the same number. The count is held to the rules' range.
std::optional<std::int64_t> minutes(const Json* value) {
  if (value == nullptr) return std::nullopt;
  // Tested before the signed case, which would also accept unsigned values: a count above the
  // signed 64-bit range would turn negative there and clamp to 0 instead of the limit.
  if (value->is_number_unsigned()) return clampMinutes(static_cast<double>(value->get<std::uint64_t>()));
  if (value->is_number_integer()) return clampMinutes(value->get<std::int64_t>());
  if (value->is_number_float()) {
    const double d = value->get<double>();
    // 25.0 reads as 25; 25.5 gives nothing, and fromJson then rejects the lead.
    if (std::isfinite(d) && std::trunc(d) == d) return clampMinutes(d);
  }
  return std::nullopt;
}

}  // namespace

Json Lead::toJson() const {
  Json json = Json::object();
  json["device"] = device;
  json["id"] = id;
  json["start"] = secondsSinceReferenceDate(start);
  json["block"] = block;
  json["pause"] = pause;
  if (stopAt) json["stopAt"] = secondsSinceReferenceDate(*stopAt);
  // Written even when empty, because fromJson requires the breaks array.
  Json list = Json::array();
  for (const Break& b : breaks) list.push_back(b.toJson());
  json["breaks"] = std::move(list);
  if (course) json["course"] = *course;
  if (courseName) json["courseName"] = *courseName;
  if (fixed) json["fixed"] = *fixed;
  return json;
}

std::optional<Lead> Lead::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  Lead lead;

  const Json* device = member(json, "device");
  const Json* id = member(json, "id");
  if (device == nullptr || !device->is_string() || id == nullptr || !id->is_string()) return std::nullopt;
  lead.device = device->get<std::string>();
  lead.id = id->get<std::string>();

  const auto start = finiteNumber(member(json, "start"));
  const auto block = minutes(member(json, "block"));
  const auto pause = minutes(member(json, "pause"));
  if (!start || !block || !pause) return std::nullopt;
  lead.start = dateSinceReferenceDate(*start);
  lead.block = *block;
  lead.pause = *pause;

  if (const Json* stopAt = member(json, "stopAt")) {
    const auto at = finiteNumber(stopAt);
    // An unreadable stopAt rejects the lead; dropping it would turn a session with an end into one
    // without.
    if (!at) return std::nullopt;
    lead.stopAt = dateSinceReferenceDate(*at);
  }

  const Json* breaks = member(json, "breaks");
  if (breaks == nullptr || !breaks->is_array()) return std::nullopt;
  for (const Json& entry : *breaks) {
    auto b = Break::fromJson(entry);
    // One bad break rejects the whole lead, where ZuveziRules::lead skips such an entry.
    if (!b) return std::nullopt;
    lead.breaks.push_back(*b);
  }

  for (auto [key, target] : {std::pair{"course", &lead.course}, std::pair{"courseName", &lead.courseName}}) {
    if (const Json* text = member(json, key)) {
      if (!text->is_string()) return std::nullopt;
      *target = text->get<std::string>();
    }
  }

  // The field keeps three states: true, false and absent.
  if (const Json* fixed = member(json, "fixed")) {
    if (!fixed->is_boolean()) return std::nullopt;
    lead.fixed = fixed->get<bool>();
  }
  return lead;
}

}  // namespace vamsu::lock
