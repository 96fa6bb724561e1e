#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"

namespace vamsu::lock {

class WallClock;

// The name of an activity: the key the centre runs it under.
struct DeviceActivityName {
  std::string rawValue;
  auto operator<=>(const DeviceActivityName&) const = default;
};

// A reading of the calendar, each part optional. Without a year, month and
// day it is a time of day that matches every day; otherwise one date. A date
// may carry the zone's offset in force at it, which names a reading of the
// hour the clocks go back exactly; without one a repeated reading means its
// first pass and a skipped one the moment of the jump.
struct DateComponents {
  std::optional<std::int64_t> year, month, day, hour, minute, second;
  std::optional<std::int64_t> utcOffset;  // seconds east of UTC

  bool isTimeOfDay() const { return !year && !month && !day; }
  // Seconds into the day of a time of day.
  std::int64_t secondOfDay() const { return hour.value_or(0) * 3600 + minute.value_or(0) * 60 + second.value_or(0); }
  // The one instant of a date; missing parts read as the first of their kind.
  std::int64_t instant(const WallClock& wall) const;

  // The reading of an instant, as a time of day or as a whole date.
  static DateComponents timeOfDay(std::int64_t instant, const WallClock& wall);
  static DateComponents date(std::int64_t instant, const WallClock& wall, bool withOffset);

  bool operator==(const DateComponents&) const = default;
};

// When an activity's interval begins and ends; repeated every day after its
// end when `repeats` (only with times of day).
struct DeviceActivitySchedule {
  DateComponents intervalStart;
  DateComponents intervalEnd;
  bool repeats = false;

  // The one-shot interval begin..end (device-clock seconds) as it is
  // registered at now: times of day when both ends fall on now's day, else
  // dates; a date whose reading falls in the hour the clocks go back carries
  // the zone's offset, so that the centre takes the pass that is meant.
  static DeviceActivitySchedule oneShot(std::int64_t begin, std::int64_t end, std::int64_t now,
                                        const WallClock& wall);
  bool operator==(const DeviceActivitySchedule&) const = default;
};

// Runs named activities inside the process: reports when each interval
// begins and ends, with timers at wall-clock moments on the UI thread. Its
// activities live as long as it does; the engine that owns it plans them
// again after a restart. Every computation uses the process's current time
// zone at that moment.
class DeviceActivityCenter {
 public:
  using Callback = std::function<void(const DeviceActivityName&)>;

  DeviceActivityCenter(const Clock& wall, MomentTimers& timers);
  ~DeviceActivityCenter();
  DeviceActivityCenter(const DeviceActivityCenter&) = delete;
  DeviceActivityCenter& operator=(const DeviceActivityCenter&) = delete;

  // Replaces a running activity of the name without a report and arms the
  // schedule. An interval under way is reported as begun after the current
  // work of the UI thread. Never fails on this platform: always true.
  bool startMonitoring(const DeviceActivityName& name, const DeviceActivitySchedule& schedule);
  // An empty list stops every activity. One inside its interval reports its
  // end after the current work, unless quietly.
  void stopMonitoring(const std::vector<DeviceActivityName>& names, bool quietly);

  std::optional<DeviceActivitySchedule> schedule(const DeviceActivityName& name) const;
  std::vector<DeviceActivityName> activities() const;
  // Whether the activity's interval is under way; false when it does not run.
  bool inside(const DeviceActivityName& name) const;

  // Told when an interval begins and ends; none: nobody is told.
  Callback started;
  Callback ended;

 private:
  struct Running {
    DeviceActivitySchedule schedule;
    std::optional<TimerId> timer;
    bool inside = false;
  };

  void arm(const DeviceActivityName& name, double now);
  void begin(const DeviceActivityName& name);
  void finish(const DeviceActivityName& name);
  TimerId timer(std::int64_t at, std::function<void()> run);
  void post(const DeviceActivityName& name, bool start);
  double nowSeconds() const;

  // Searches on the calendar: the last time of day at or before t, the next
  // after t.
  static std::int64_t lastTimeOfDay(const DateComponents& c, double t, const WallClock& wall);
  static std::int64_t nextTimeOfDay(const DateComponents& c, double t, const WallClock& wall);

  const Clock& wall_;
  MomentTimers& timers_;
  std::map<DeviceActivityName, Running> running_;
  // Reports posted to the event loop die with the centre.
  QObject context_;
};

}  // namespace vamsu::lock
