/*
 * Reads single values out of JSON maps from the channel, in a lenient and a strict style. Both
 * start at one lookup that treats a missing key, a null and a map that is no object alike. On a
 * value of the wrong kind the lenient readers return none or their default, whereas the OrThrow
 * ones raise ZuveziTypeError with the key in its message. Whole numbers and moments are converted
 * by the same code in both styles, so they differ only in how failure is reported.
 */
#include "app/data/lockmodel/ChannelValues.h"

#include <cmath>
#include <limits>
#include <string>

#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/ZuveziTypeError.h"
#include "platform/json/JsonMillis.h"

namespace vamsu::app::channel_values {
namespace {

[[noreturn]] void wrongKind(const char* key, const char* kind) {
  throw ZuveziTypeError(std::string("\"") + key + "\" is not " + kind);
}

}  // namespace

// The pointer leads into `map` itself, so it must not outlive the map or a change to it.
const Json* at(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

bool isTrue(const Json& map, const char* key) {
  const Json* v = at(map, key);
  return v && v->is_boolean() && v->get<bool>();
}

bool notFalse(const Json& map, const char* key) {
  const Json* v = at(map, key);
  // Only an explicit false gives false; a missing key or a value of another kind reads as true.
  return !(v && v->is_boolean() && !v->get<bool>());
}

std::optional<QString> text(const Json& map, const char* key) {
  const Json* v = at(map, key);
  // An empty text is none here, while stringOrThrow returns it as an empty string.
  if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
  return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<int> whole(const Json& value) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  // Unsigned comes first because the JSON library also calls unsigned numbers integers, and a huge
  // one read as signed would wrap to a negative value.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::uint64_t(kMax)) return std::nullopt;
    return int(n);
  }
  if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n < kMin || n > kMax) return std::nullopt;
    return int(n);
  }
  if (!value.is_number_float()) return std::nullopt;
  // Cutting the fraction before the range check lets 2147483647.9 through as 2147483647. The check
  // must precede the cast, which is undefined for a value outside int.
  const double x = std::trunc(value.get<double>());
  // NaN fails both comparisons.
  if (!(x >= double(kMin) && x <= double(kMax))) return std::nullopt;
  return int(x);
}

std::optional<int> whole(const Json& map, const char* key) {
  const Json* v = at(map, key);
  return v ? whole(*v) : std::nullopt;
}

std::optional<Moment> time(const Json& value) {
  const auto ms = roundedMillis(value);
  if (!ms) return std::nullopt;
  return momentOfMillis(*ms);
}

std::optional<Moment> time(const Json& map, const char* key) {
  const Json* v = at(map, key);
  return v ? time(*v) : std::nullopt;
}

std::optional<QString> stringOrThrow(const Json& map, const char* key) {
  const Json* v = at(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKind(key, "a text");
  return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<int> wholeOrThrow(const Json& map, const char* key) {
  const Json* v = at(map, key);
  if (!v) return std::nullopt;
  const auto n = whole(*v);
  // A fraction does not throw, since `whole` cuts 3.7 to 3; another kind or a number beyond int
  // does.
  if (!n) wrongKind(key, "a whole number within range");
  return n;
}

std::optional<std::int64_t> millisOrThrow(const Json& map, const char* key) {
  const Json* v = at(map, key);
  if (!v) return std::nullopt;
  const auto ms = roundedMillis(*v);
  // A missing key has already returned none, so this is reached only by a value that gives no
  // moment.
  if (!ms) wrongKind(key, "a moment in ms within range");
  return ms;
}

}  // namespace vamsu::app::channel_values
