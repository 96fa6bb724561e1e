/*
 * Converts stored preference values to channel JSON and back, each way by recursion through lists
 * and maps. The two ways are not mirror images: a date leaves as a number and bytes leave as text,
 * and prefOf, which sees only JSON, brings them back as number and string.
 */
#include "host/lock/PlainPrefs.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "host/lock/ChannelArgs.h"

namespace vamsu::host {

Json plainJson(const PrefValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, PrefDate>) {
          return channel_args::millis(lock::fromPrefDate(v));
        } else if constexpr (std::is_same_v<T, QByteArray>) {
          return v.toBase64().toStdString();
        } else if constexpr (std::is_same_v<T, PrefList>) {
          Json list = Json::array();
          for (const PrefValue& item : v) list.push_back(plainJson(item));
          return list;
        } else if constexpr (std::is_same_v<T, PrefMap>) {
          Json map = Json::object();
          for (const auto& [key, item] : v) map[key] = plainJson(item);
          return map;
        } else {
          return Json(v);
        }
      },
      value.variant());
}

std::optional<PrefValue> prefOf(const Json& value, ChannelNumbers numbers) {
  if (value.is_boolean()) return PrefValue(value.get<bool>());
  if (value.is_string()) return PrefValue(value.get<std::string>());
  // This test comes before the one for integers, which holds for unsigned numbers too. Above
  // INT64_MAX the value turns into a double, so 9223372036854775808 does not wrap to a negative
  // number.
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX)) return PrefValue(static_cast<double>(n));
    return PrefValue(static_cast<std::int64_t>(n));
  }
  if (value.is_number_integer()) return PrefValue(value.get<std::int64_t>());
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Below 2^53 a double holds each whole number exactly. 480.0 becomes 480, while 480.5,
    // infinities and NaN stay doubles.
    if (numbers == ChannelNumbers::integralAsInteger && std::isfinite(d) && std::trunc(d) == d &&
        std::fabs(d) < 9007199254740992.0) {
      return PrefValue(static_cast<std::int64_t>(d));
    }
    return PrefValue(d);
  }
  if (value.is_array()) {
    PrefList list;
    for (const Json& item : value) {
      // A dropped item closes the gap: [1, null, 3] is kept as [1, 3], so positions may shift.
      if (auto kept = prefOf(item, numbers)) list.push_back(std::move(*kept));
    }
    return PrefValue(std::move(list));
  }
  if (value.is_object()) {
    PrefMap map;
    for (const auto& [key, item] : value.items()) {
      if (auto kept = prefOf(item, numbers)) map.emplace(key, std::move(*kept));
    }
    return PrefValue(std::move(map));
  }
  return std::nullopt;
}

}  // namespace vamsu::host
