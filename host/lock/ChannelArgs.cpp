/*
 * Reads typed values out of a call's JSON arguments without throwing on a wrong shape. The keyed
 * readers look up their key through at(), test the JSON type and only then convert, so an absent
 * key and a mistyped value both come back as no value. Numbers that arrive as floating point pass
 * through whole(), which holds the range check for integer() and number().
 */
#include "host/lock/ChannelArgs.h"

#include <cmath>

namespace vamsu::host::channel_args {
namespace {

// The pointer leads into the caller's JSON, so it is good only while that value lives unchanged.
const Json* at(const Json& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// 2^63: the first double that no 64-bit integer holds.
constexpr double kIntegerLimit = 9223372036854775808.0;

std::optional<std::int64_t> whole(double value) {
  // The range is tested before the cast, since casting a double that does not fit is undefined.
  // The lower bound itself passes, because -2^63 is a valid 64-bit integer.
  if (!std::isfinite(value) || value >= kIntegerLimit || value < -kIntegerLimit) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

}  // namespace

const Json& mapOf(const Json& arguments) {
  // Static, because a reference to it is returned and must outlive the call.
  static const Json empty = Json::object();
  return arguments.is_object() ? arguments : empty;
}

bool has(const Json& map, std::string_view key) { return at(map, key) != nullptr; }

std::optional<bool> boolean(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::int64_t> integer(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) {
    // Unsigned values also count as integers here; without this test 18446744073709551615 would
    // turn into -1.
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return v->get<std::int64_t>();
  }
  if (!v->is_number_float()) return std::nullopt;
  const double value = v->get<double>();
  // 3.0 goes on and reads as 3, while 3.5 reads as no value. Infinity equals its own truncation
  // and is turned away by whole().
  if (std::trunc(value) != value) return std::nullopt;
  return whole(value);
}

std::optional<std::int64_t> number(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  if (!v || !v->is_number()) return std::nullopt;
  // Cutting comes before the range check, so -2.7 reads as -2.
  if (v->is_number_float()) return whole(std::trunc(v->get<double>()));
  return integer(map, key);
}

std::optional<std::string> string(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::vector<std::string>> stringList(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(v->size());
  for (const Json& item : *v) {
    // One element of another type voids the whole list, so no shortened list gets through; an
    // empty array is still a list.
    if (!item.is_string()) return std::nullopt;
    list.push_back(item.get<std::string>());
  }
  return list;
}

std::optional<std::map<std::string, std::string>> stringMap(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  if (!v || !v->is_object()) return std::nullopt;
  std::map<std::string, std::string> out;
  for (const auto& [name, item] : v->items()) {
    if (!item.is_string()) return std::nullopt;
    out[name] = item.get<std::string>();
  }
  return out;
}

const Json* map(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  return v && v->is_object() ? v : nullptr;
}

std::optional<lock::Date> date(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  // The division keeps fractions: 1500 becomes 1.5 seconds. Negative values, before 1970, pass
  // too.
  const double ms = value.get<double>();
  if (!std::isfinite(ms)) return std::nullopt;
  return lock::dateFromSeconds(ms / 1000.0);
}

std::optional<lock::Date> time(const Json& map, std::string_view key) {
  const Json* v = at(map, key);
  return v ? date(*v) : std::nullopt;
}

// A moment at 1.2346 s gives 1235.0, so a time read by date() with a fraction of a millisecond
// does not come back exactly.
Json millis(lock::Date moment) { return Json(std::round(lock::secondsSince1970(moment) * 1000.0)); }

}  // namespace vamsu::host::channel_args
