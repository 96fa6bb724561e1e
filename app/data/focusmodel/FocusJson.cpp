/*
 * Turns a session into a Json object and back, through small readers that each fix how a missing
 * or mistyped key is treated. fromJson gives nothing when the id, start or block is missing or of
 * the wrong type, but throws FocusJsonError for a moment out of range or a device or source that
 * is not a text. toJson does not write `mine`, `soft`, `strict` or `freeAt`; the caller of
 * fromJson supplies `mine`.
 */
#include <cmath>
#include <limits>

#include "app/data/focusmodel/FocusRules.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/focusmodel/FocusSession.h"
#include "platform/json/Json.h"
#include "platform/json/JsonMillis.h"

// The one session format of the app side: the device setting "sessie", the
// live-focus record's "sessie" and the lock channel's "volg" carry it.
// Moments travel as whole milliseconds since 1970, floored on the way out
// and rounded on the way in.
namespace vamsu::app {
namespace {

Json millisOrNull(const std::optional<Moment>& m) { return m ? Json(floorMillis(*m)) : Json(nullptr); }

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

// A moment from a number of ms; nothing for anything else.
std::optional<Moment> momentOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_number()) return std::nullopt;
  // The value is a number here, so an empty result means out of range or not finite. Throwing
  // keeps that apart from an absent key.
  const auto ms = roundedMillis(*it);
  if (!ms) throw FocusJsonError(std::string("\"") + key + "\" lies outside the representable moments");
  return momentOfMillis(*ms);
}

// A whole number of minutes, truncated, kept within 0..limit; empty when
// the value is not a finite number.
std::optional<std::int64_t> wholeMinutesOf(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  // Read as unsigned, because a value above the signed range would turn negative and clamp to 0
  // instead of the limit.
  if (v.is_number_unsigned()) return std::int64_t(std::min<std::uint64_t>(v.get<std::uint64_t>(), kFocusMinutesLimit));
  if (v.is_number_integer()) return std::clamp<std::int64_t>(v.get<std::int64_t>(), 0, kFocusMinutesLimit);
  const double x = v.get<double>();
  if (std::isnan(x)) return std::nullopt;
  // Clamped while still a double, as converting one beyond the integer range is undefined; -3.5
  // gives 0.
  return std::int64_t(std::clamp(std::trunc(x), 0.0, double(kFocusMinutesLimit)));
}

QString wordOf(const Json& map, const char* key, const char* missing) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return QString::fromUtf8(missing);
  if (!it->is_string()) throw FocusJsonError(std::string("\"") + key + "\" is not a text");
  return QString::fromStdString(it->get<std::string>());
}

// Lenient where wordOf throws: a wrong type or an empty text counts as absent.
std::optional<QString> textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Only a real boolean counts: 1 or "true" matches neither value, and nor does a missing key.
bool exactly(const Json& map, const char* key, bool value) {
  const auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>() == value;
}

}  // namespace

std::vector<FocusBreak> FocusBreak::listFrom(const Json& value) {
  std::vector<FocusBreak> breaks;
  if (!value.is_array()) return breaks;
  for (const Json& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) continue;
    // A pair such as [1000.2, 1000.4] rounds to 1000 twice and is dropped. An out-of-range bound
    // also drops just its pair, while momentOf throws for one.
    const auto from = roundedMillis(pair[0]);
    const auto to = roundedMillis(pair[1]);
    // Compared after rounding, so a break never ends where it begins.
    if (!from || !to || *to <= *from) continue;
    breaks.push_back({momentOfMillis(*from), momentOfMillis(*to)});
  }
  return breaks;
}

Json FocusSession::toJson() const {
  Json map = Json::object();
  map["id"] = id.toStdString();
  map["start"] = floorMillis(start);
  map["blok"] = block;
  map["pauze"] = pause;
  map["toestel"] = device.toStdString();
  map["bron"] = source.toStdString();
  map["vakId"] = textOrNull(courseId);
  map["vak"] = textOrNull(courseName);
  map["taakId"] = textOrNull(taskId);
  map["taak"] = textOrNull(taskName);
  map["deelStart"] = millisOrNull(partStart);
  map["slot"] = slot;
  // "vast" travels only beside a stop moment; without it fromJson reads `fixed` as true.
  if (stopAt) {
    map["stopOp"] = floorMillis(*stopAt);
    map["vast"] = fixed;
  }
  if (!breaks.empty()) {
    Json list = Json::array();
    for (const FocusBreak& b : breaks) list.push_back(Json::array({floorMillis(b.start), floorMillis(b.end)}));
    map["pauzes"] = std::move(list);
  }
  return map;
}

std::optional<FocusSession> FocusSession::fromJson(const Json& map, bool mine) {
  if (!map.is_object()) return std::nullopt;
  const auto id = map.find("id");
  const auto startValue = map.find("start");
  const auto blockValue = map.find("blok");
  if (id == map.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
  if (startValue == map.end() || !startValue->is_number()) return std::nullopt;
  if (blockValue == map.end()) return std::nullopt;
  const auto blockMinutes = wholeMinutesOf(*blockValue);
  if (!blockMinutes) return std::nullopt;

  FocusSession s;
  s.id = QString::fromStdString(id->get<std::string>());
  // Cannot be empty: the number was checked above, and an out-of-range one throws inside momentOf.
  s.start = *momentOf(map, "start");
  s.block = *blockMinutes;
  if (s.block > 0) {
    const auto pauseValue = map.find("pauze");
    const auto given = pauseValue == map.end() ? std::nullopt : wholeMinutesOf(*pauseValue);
    // A missing, zero or negative pause gets the one focusPauseFor gives for the block; 0.5 does
    // too, being truncated to 0. With block 0 no pause is read.
    s.pause = given && *given > 0 ? *given : focusPauseFor(s.block);
  }
  s.device = wordOf(map, "toestel", "mac");
  s.mine = mine;
  s.source = wordOf(map, "bron", "app");
  s.courseId = textOf(map, "vakId");
  s.courseName = textOf(map, "vak");
  s.taskId = textOf(map, "taakId");
  s.taskName = textOf(map, "taak");
  s.partStart = momentOf(map, "deelStart");
  s.slot = exactly(map, "slot", true);
  if (const auto it = map.find("pauzes"); it != map.end()) s.breaks = FocusBreak::listFrom(*it);
  s.stopAt = momentOf(map, "stopOp");
  // True unless the key is literally false, the mirror of `slot`, which needs a literal true.
  s.fixed = !exactly(map, "vast", false);
  return s;
}

}  // namespace vamsu::app
