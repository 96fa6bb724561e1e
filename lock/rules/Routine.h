#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "lock/rules/Moments.h"
#include "lock/rules/RoutineLock.h"
#include "platform/prefs/PrefValue.h"

namespace vamsu::lock {

class Calendar;
class WallClock;

// A weekly window in which the chosen apps lock without a touch: from a
// minute of the local day to another (past midnight when the end is not
// after the begin), or until the user touches out, on chosen weekdays.
struct Routine {
  using Lock = RoutineLock;

  static constexpr std::size_t maxCount = 5;
  static constexpr std::int64_t minLength = 15;  // minutes

  std::int64_t begin = 0;           // minute of the local day
  std::optional<std::int64_t> end;  // none: until a tap
  std::set<std::int64_t> days;      // 1 = Monday … 7 = Sunday
  bool on = false;

  Routine() = default;
  // Days outside 1–7 are dropped.
  Routine(std::int64_t begin, std::optional<std::int64_t> end, const std::set<std::int64_t>& days, bool on);

  // The stored form {"begin", "einde" | "totTik": true, "dagen", "aan"};
  // none when it breaks a rule of that form.
  static std::optional<Routine> fromStored(const PrefValue* stored);
  PrefMap stored() const;
  // The first five valid entries of a stored list, in order.
  static std::vector<Routine> list(const PrefValue* stored);

  // Minutes from begin to end, 0–1439.
  std::int64_t length() const;
  bool longEnough() const { return !end || length() >= minLength; }
  // On, with a day, and long enough: only such a routine locks.
  bool counts() const { return on && !days.empty() && longEnough(); }

  // Whether a new list may replace the current one; while a lock holds,
  // routines can only be appended.
  static bool accepts(const std::vector<Routine>& next, const std::vector<Routine>& current, bool held);

  // The routine lock in force at now; the calendar gives the zone.
  static std::optional<Lock> lock(const std::vector<Routine>& routines, std::optional<Date> savedAt,
                                  std::optional<Date> pausedAt,
                                  const std::optional<std::vector<Routine>>& pausedFor, bool canLock, Date now,
                                  const Calendar& calendar);

  // The first begin after t, and the last at or before it, within about two
  // weeks; whole seconds since 1970.
  std::optional<std::int64_t> firstBegin(std::int64_t after, const WallClock& wall) const;
  std::optional<std::int64_t> lastBegin(std::int64_t upTo, const WallClock& wall) const;

  bool operator==(const Routine&) const = default;

 private:
  // The begin of the occurrence on local day d, and its end for a routine
  // with an end; none when it is not on one of the routine's days.
  struct Occurrence {
    std::int64_t begin = 0;
    std::optional<std::int64_t> end;
  };
  std::optional<Occurrence> on_(std::int64_t day, const WallClock& wall) const;
  bool searchable() const { return on && !days.empty() && longEnough(); }
};

}  // namespace vamsu::lock
