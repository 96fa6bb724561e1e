/*
 * Converts between calendar readings and instants, and runs named intervals on timers.
 * startMonitoring hands an activity to arm, which either finds its interval under way and sets a
 * timer for finish, or sets one for begin; begin then sets the timer for finish, and finish waits
 * for the next begin or drops the activity. All of them share running_, where an entry holds at
 * most one timer, and look the name up again because it may be gone. Timer steps call the
 * callbacks directly, while arm and stopMonitoring queue their reports through post.
 */
#include "lock/screentime/DeviceActivity.h"

#include <QDate>
#include <QMetaObject>

#include <cmath>

#include "lock/rules/Calendar.h"
#include "lock/rules/WallClock.h"
#include "platform/time/FloorDiv.h"

namespace vamsu::lock {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kJulianDayOf1970 = 2440588;

WallClock currentWall() { return WallClock::of(Calendar::current()); }

}  // namespace

std::int64_t DateComponents::instant(const WallClock& wall) const {
  const QDate date(static_cast<int>(year.value_or(1970)), static_cast<int>(month.value_or(1)),
                   static_cast<int>(day.value_or(1)));
  const std::int64_t local = (date.toJulianDay() - kJulianDayOf1970) * kDay + secondOfDay();
  // A stored offset settles the instant by itself: 2 January 1970 01:00 is local second 90000, and
  // with offset 3600 that is instant 86400. Otherwise the zone has to resolve the reading.
  return utcOffset ? local - *utcOffset : wall.moment(local);
}

DateComponents DateComponents::timeOfDay(std::int64_t instant, const WallClock& wall) {
  const std::int64_t local = wall.local(instant);
  // Rounding down keeps the result within the day before 1970 too: local -1 lies in day -1 and
  // gives 86399, which reads 23:59:59.
  const std::int64_t second = local - floorDiv(local, kDay) * kDay;
  DateComponents c;
  c.hour = second / 3600;
  c.minute = second / 60 % 60;
  c.second = second % 60;
  return c;
}

DateComponents DateComponents::date(std::int64_t instant, const WallClock& wall, bool withOffset) {
  DateComponents c = timeOfDay(instant, wall);
  const QDate date = QDate::fromJulianDay(floorDiv(wall.local(instant), kDay) + kJulianDayOf1970);
  c.year = date.year();
  c.month = date.month();
  c.day = date.day();
  if (withOffset) c.utcOffset = wall.offset(instant);
  return c;
}

DeviceActivitySchedule DeviceActivitySchedule::oneShot(std::int64_t begin, std::int64_t end, std::int64_t now,
                                                       const WallClock& wall) {
  DeviceActivitySchedule schedule;
  // One repeated end is enough to write both ends as dates with offsets, even when both fall on
  // today.
  if (wall.repeated(wall.local(begin)) || wall.repeated(wall.local(end))) {
    // A reading of the hour the clocks go back names two moments, and the
    // centre would take the first: the offset says which one is meant.
    schedule.intervalStart = DateComponents::date(begin, wall, true);
    schedule.intervalEnd = DateComponents::date(end, wall, true);
  } else if (wall.day(begin) == wall.day(now) && wall.day(end) == wall.day(now)) {
    schedule.intervalStart = DateComponents::timeOfDay(begin, wall);
    schedule.intervalEnd = DateComponents::timeOfDay(end, wall);
  } else {
    schedule.intervalStart = DateComponents::date(begin, wall, false);
    schedule.intervalEnd = DateComponents::date(end, wall, false);
  }
  schedule.repeats = false;
  return schedule;
}

DeviceActivityCenter::DeviceActivityCenter(const Clock& wall, MomentTimers& timers) : wall_(wall), timers_(timers) {}

DeviceActivityCenter::~DeviceActivityCenter() {
  for (auto& [name, entry] : running_) {
    // The timers' functions hold a pointer to this centre, so none may fire after it is gone.
    if (entry.timer) timers_.cancel(*entry.timer);
  }
}

double DeviceActivityCenter::nowSeconds() const { return static_cast<double>(wall_.nowMicros()) / 1e6; }

bool DeviceActivityCenter::startMonitoring(const DeviceActivityName& name, const DeviceActivitySchedule& schedule) {
  // Cancels the old timer before its entry is overwritten; otherwise it would still fire and act
  // on the new activity of the same name.
  stopMonitoring({name}, true);
  running_[name] = Running{schedule, std::nullopt, false};
  arm(name, nowSeconds());
  return true;
}

void DeviceActivityCenter::stopMonitoring(const std::vector<DeviceActivityName>& names, bool quietly) {
  // A separate list of names, because the loop erases from running_.
  const std::vector<DeviceActivityName> stopping = names.empty() ? activities() : names;
  for (const DeviceActivityName& name : stopping) {
    const auto it = running_.find(name);
    if (it == running_.end()) continue;
    // Copied, since the timer and the flag are still needed after the entry is erased.
    const Running entry = it->second;
    running_.erase(it);
    if (entry.timer) timers_.cancel(*entry.timer);
    if (entry.inside && !quietly) post(name, false);
  }
}

std::optional<DeviceActivitySchedule> DeviceActivityCenter::schedule(const DeviceActivityName& name) const {
  const auto it = running_.find(name);
  if (it == running_.end()) return std::nullopt;
  return it->second.schedule;
}

std::vector<DeviceActivityName> DeviceActivityCenter::activities() const {
  std::vector<DeviceActivityName> names;
  names.reserve(running_.size());
  for (const auto& [name, entry] : running_) names.push_back(name);
  return names;
}

bool DeviceActivityCenter::inside(const DeviceActivityName& name) const {
  const auto it = running_.find(name);
  return it != running_.end() && it->second.inside;
}

std::int64_t DeviceActivityCenter::lastTimeOfDay(const DateComponents& c, double t, const WallClock& wall) {
  const std::int64_t today = wall.day(static_cast<std::int64_t>(std::floor(t)));
  // Runs from tomorrow backwards, so the first moment not after t is the latest one. For 09:00
  // asked at 08:00, tomorrow and today are too late and yesterday's is returned.
  for (std::int64_t d = today + 1; d >= today - 2; --d) {
    const std::int64_t m = wall.moment(d * kDay + c.secondOfDay());
    if (static_cast<double>(m) <= t) return m;
  }
  return wall.moment((today - 3) * kDay + c.secondOfDay());
}

std::int64_t DeviceActivityCenter::nextTimeOfDay(const DateComponents& c, double t, const WallClock& wall) {
  const std::int64_t today = wall.day(static_cast<std::int64_t>(std::floor(t)));
  for (std::int64_t d = today - 1; d <= today + 2; ++d) {
    const std::int64_t m = wall.moment(d * kDay + c.secondOfDay());
    // Strictly after: a time of day equal to t gives the next day's moment.
    if (static_cast<double>(m) > t) return m;
  }
  return wall.moment((today + 3) * kDay + c.secondOfDay());
}

void DeviceActivityCenter::arm(const DeviceActivityName& name, double now) {
  const auto it = running_.find(name);
  if (it == running_.end()) return;
  Running& entry = it->second;
  const DeviceActivitySchedule& s = entry.schedule;
  const WallClock wall = currentWall();

  std::optional<std::int64_t> start;
  if (s.intervalStart.isTimeOfDay()) {
    start = lastTimeOfDay(s.intervalStart, now, wall);
  } else if (const std::int64_t at = s.intervalStart.instant(wall); static_cast<double>(at) <= now) {
    start = at;
  }
  if (start) {
    // The end is sought from the start, not from now, which handles intervals across midnight. For
    // 22:00 to 06:00, at 23:00 the end is tomorrow 06:00 and the interval is under way; at 07:00
    // the last start was yesterday, its end has passed, and the next start is today 22:00.
    const std::int64_t end = s.intervalEnd.isTimeOfDay()
                                 ? nextTimeOfDay(s.intervalEnd, static_cast<double>(*start), wall)
                                 : s.intervalEnd.instant(wall);
    if (static_cast<double>(end) > now) {
      entry.inside = true;
      entry.timer = timer(end, [this, name] { finish(name); });
      post(name, true);
      return;
    }
  }
  std::optional<std::int64_t> next;
  if (s.intervalStart.isTimeOfDay()) {
    next = nextTimeOfDay(s.intervalStart, now, wall);
  } else if (const std::int64_t at = s.intervalStart.instant(wall); static_cast<double>(at) > now) {
    next = at;
  }
  // A dated start that has passed, with its interval over as well, never comes again, so the
  // activity is dropped without a report.
  if (!next) {
    running_.erase(it);
    return;
  }
  entry.inside = false;
  entry.timer = timer(*next, [this, name] { begin(name); });
}

void DeviceActivityCenter::begin(const DeviceActivityName& name) {
  const auto it = running_.find(name);
  if (it == running_.end()) return;
  Running& entry = it->second;
  entry.inside = true;
  const DeviceActivitySchedule& s = entry.schedule;
  const WallClock wall = currentWall();
  // Searching from a second back keeps an end that passed just before this timer ran. With an end
  // at 10:00:01 and now at 10:00:01.3, the search from 10:00:00.3 still finds it instead of
  // tomorrow's.
  const std::int64_t end =
      s.intervalEnd.isTimeOfDay() ? nextTimeOfDay(s.intervalEnd, nowSeconds() - 1, wall) : s.intervalEnd.instant(wall);
  entry.timer = timer(end, [this, name] { finish(name); });
  // Called last and through a copy: the callback may stop or restart this activity, which would
  // leave entry dangling, or replace started itself.
  if (auto callback = started) callback(name);
}

void DeviceActivityCenter::finish(const DeviceActivityName& name) {
  const auto it = running_.find(name);
  if (it == running_.end()) return;
  Running& entry = it->second;
  entry.inside = false;
  if (entry.timer) timers_.cancel(*entry.timer);
  entry.timer.reset();
  bool again = false;
  if (entry.schedule.repeats) {
    const WallClock wall = currentWall();
    const DateComponents& start = entry.schedule.intervalStart;
    const std::int64_t next =
        start.isTimeOfDay() ? nextTimeOfDay(start, nowSeconds(), wall) : start.instant(wall);
    entry.timer = timer(next, [this, name] { begin(name); });
    again = true;
  }
  // Erased before the callback runs, so the callback no longer finds a one-shot activity and can
  // start the same name anew without losing it here.
  if (!again) running_.erase(it);
  if (auto callback = ended) callback(name);
}

TimerId DeviceActivityCenter::timer(std::int64_t at, std::function<void()> run) {
  // A moment already past fires a little later, never within the caller.
  const std::int64_t soonest = wall_.nowMicros() + 50'000;
  // Seconds become microseconds here. The lower bound also delays a moment less than 50 ms ahead.
  return timers_.at(KernelClock::realtime, std::max(at * 1'000'000, soonest), std::move(run));
}

void DeviceActivityCenter::post(const DeviceActivityName& name, bool start) {
  QMetaObject::invokeMethod(
      &context_,
      [this, name, start] {
        // The callback in force when the report runs.
        if (auto callback = start ? started : ended) callback(name);
      },
      Qt::QueuedConnection);
}

}  // namespace vamsu::lock
