/*
 * Converts typed preference values to JSON and back, recursing through lists and maps. Kinds that
 * JSON lacks are wrapped in an object with one member whose name tells the kind, and reading
 * relies on that name.
 */
#include "platform/prefs/PrefValue.h"
#include "platform/json/Json.h"

#include <cmath>

namespace vamsu {
namespace {

// Joins several lambdas into one visitor, so `std::visit` picks the one for the held type.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// An infinite or NaN double becomes null, which `fromJson` does not accept as a value.
Json PrefValue::toJson() const {
  return std::visit(
      Overloaded{
          [](bool b) { return Json(b); },
          [](std::int64_t i) { return Json(i); },
          [](double d) { return std::isfinite(d) ? Json(d) : Json(); },
          [](const std::string& s) { return Json(s); },
          [](const PrefDate& d) { return Json{{"date", d.secondsSince1970}}; },
          [](const QByteArray& b) { return Json{{"data", b.toBase64().toStdString()}}; },
          [](const PrefList& l) {
            Json out = Json::array();
            for (const auto& v : l) out.push_back(v.toJson());
            return out;
          },
          [](const PrefMap& m) {
            Json inner = Json::object();
            for (const auto& [k, v] : m) inner[k] = v.toJson();
            // The wrapper keeps a map's own keys from being taken for a kind: a map with the
            // single key "date" is written as {"map": {"date": ...}} and reads back as a map.
            return Json{{"map", inner}};
          },
      },
      v_);
}

std::optional<PrefValue> PrefValue::fromJson(const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean:
      return PrefValue(json.get<bool>());
    case Json::value_t::number_integer:
      return PrefValue(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      // Above the signed range the value becomes a double: 9223372036854775808 is one too many for
      // an int64.
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return PrefValue(static_cast<double>(u));
      return PrefValue(static_cast<std::int64_t>(u));
    }
    case Json::value_t::number_float:
      return PrefValue(json.get<double>());
    case Json::value_t::string:
      return PrefValue(json.get<std::string>());
    case Json::value_t::array: {
      PrefList list;
      for (const auto& item : json) {
        // An unreadable item is left out and the rest move up: [1, null, 2] reads as 1, 2.
        if (auto v = fromJson(item)) list.push_back(std::move(*v));
      }
      return PrefValue(std::move(list));
    }
    case Json::value_t::object: {
      // A wrapper has exactly one member, so an empty object or one with two is no value.
      if (json.size() != 1) return std::nullopt;
      if (auto it = json.find("date"); it != json.end() && it->is_number()) {
        return PrefValue(PrefDate{it->get<double>()});
      }
      if (auto it = json.find("data"); it != json.end() && it->is_string()) {
        return PrefValue(QByteArray::fromBase64(QByteArray::fromStdString(it->get<std::string>())));
      }
      if (auto it = json.find("map"); it != json.end() && it->is_object()) {
        PrefMap map;
        for (const auto& [k, item] : it->items()) {
          if (auto v = fromJson(item)) map.emplace(k, std::move(*v));
        }
        return PrefValue(std::move(map));
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace vamsu
