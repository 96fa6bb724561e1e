/*
 * Converts routines between their JSON maps and checked Routine values. Reading is strict about
 * times, where a bad one rejects the whole routine, and lenient about days, where a bad one is
 * just dropped. The constructor enforces the same ranges once more for values that do not come
 * from JSON.
 */
#include "app/data/routines/Routine.h"

#include <algorithm>
#include <cmath>

namespace vamsu::app {
namespace {

constexpr int kMinutesPerDay = 1440;

// A minute of the day: a whole number in 0..1439, integral or floating.
std::optional<int> minuteOfDay(const Json& map, const char* key) {
  // The unsigned case comes first so that huge values are compared before any narrowing to int.
  const auto it = map.find(key);
  if (it == map.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    const auto v = it->get<std::uint64_t>();
    return v < kMinutesPerDay ? std::optional<int>(int(v)) : std::nullopt;
  }
  if (it->is_number_integer()) {
    const auto v = it->get<std::int64_t>();
    return v >= 0 && v < kMinutesPerDay ? std::optional<int>(int(v)) : std::nullopt;
  }
  if (!it->is_number_float()) return std::nullopt;
  // 480.0 gives 480; 1439.5 is within the range but fails the rounding test, and 1440.0 fails the
  // range.
  const double v = it->get<double>();
  // NaN fails the range test.
  if (!(v >= 0 && v < kMinutesPerDay) || std::round(v) != v) return std::nullopt;
  return int(v);
}

// A missing key, the number 1 or the text "true" all count as false.
bool exactlyTrue(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// Times are clamped, not refused: 1500 becomes 1439. Days outside the week are left out.
Routine::Routine(int begin, const std::set<int>& days, std::optional<int> end, bool on)
    : begin_(std::clamp(begin, 0, kMinutesPerDay - 1)),
      end_(end ? std::optional<int>(std::clamp(*end, 0, kMinutesPerDay - 1)) : std::nullopt),
      on_(on) {
  for (int day : days) {
    if (day >= 1 && day <= 7) days_.insert(day);
  }
}

std::optional<Routine> Routine::fromMap(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto begin = minuteOfDay(value, "begin");
  if (!begin) return std::nullopt;
  std::optional<int> end;
  // With "totTik" true, "einde" is not even read, and the empty end means until touch-out.
  if (!exactlyTrue(value, "totTik")) {
    end = minuteOfDay(value, "einde");
    if (!end) return std::nullopt;
  }
  std::set<int> days;
  if (const auto it = value.find("dagen"); it != value.end() && it->is_array()) {
    for (const Json& day : *it) {
      if (!day.is_number()) continue;
      // Truncated; only 1..7 stay, so anything outside never reaches the cast.
      const double d = day.is_number_float() ? std::trunc(day.get<double>())
                       : day.is_number_unsigned() ? double(std::min<std::uint64_t>(day.get<std::uint64_t>(), 8))
                                                  : double(std::clamp<std::int64_t>(day.get<std::int64_t>(), 0, 8));
      // 7.9 was cut to 7 and stays, while 300 was capped to 8 and is dropped. The set merges
      // duplicates.
      if (d >= 1 && d <= 7) days.insert(int(d));
    }
  }
  return Routine(*begin, days, end, exactlyTrue(value, "aan"));
}

std::vector<Routine> Routine::listFrom(const Json& value) {
  std::vector<Routine> routines;
  if (!value.is_array()) return routines;
  for (const Json& entry : value) {
    // Counts routines read, not entries seen, so an unreadable entry takes up no place.
    if (routines.size() == kMaxRoutines) break;
    if (auto routine = fromMap(entry)) routines.push_back(std::move(*routine));
  }
  return routines;
}

Json Routine::toMap() const {
  Json map = Json::object();
  map["begin"] = begin_;
  // Exactly one of the two keys is written, which lets fromMap read the map back to an equal
  // routine.
  if (end_) {
    map["einde"] = *end_;
  } else {
    map["totTik"] = true;
  }
  map["dagen"] = Json(std::vector<int>(days_.begin(), days_.end()));
  map["aan"] = on_;
  return map;
}

}  // namespace vamsu::app
