#pragma once

#include <optional>
#include <set>
#include <vector>

#include "platform/json/Json.h"

namespace vamsu::app {

// A weekly routine lock as the app side mirrors it: from a minute of the day
// (0..1439) to another, or until the user touches out, on some weekdays
// (1 = Monday .. 7 = Sunday). The routines themselves live in the lock
// core; the app reads them from the lock state and sends them back whole.
class Routine {
 public:
  static constexpr int kMaxRoutines = 5;

  // `begin` and `end` are held to 0..1439; only days 1..7 stay.
  Routine(int begin, const std::set<int>& days, std::optional<int> end = std::nullopt, bool on = true);

  int begin() const { return begin_; }
  std::optional<int> end() const { return end_; }  // none: until touch-out
  const std::set<int>& days() const { return days_; }
  bool on() const { return on_; }

  // A routine map of the lock state, or none: "begin" (and "einde" unless
  // "totTik" is true) must be whole numbers of minutes in 0..1439, even when
  // written with a fraction of zero; "dagen" keeps its numbers, truncated;
  // "aan" must be true for a routine that is on.
  static std::optional<Routine> fromMap(const Json& value);
  // The first five routines of a list that can be read; nothing else.
  static std::vector<Routine> listFrom(const Json& value);

  // {"begin", "einde" or "totTik": true, "dagen" ascending, "aan"}, as the
  // lock core takes it.
  Json toMap() const;

  bool operator==(const Routine&) const = default;

 private:
  int begin_;
  std::optional<int> end_;
  std::set<int> days_;
  bool on_;
};

}  // namespace vamsu::app
