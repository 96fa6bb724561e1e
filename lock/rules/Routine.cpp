/*
 * Reads and writes weekly routines in their stored form, guards edits to the list, and works out
 * the routine lock that covers a moment. The lock search expands each routine that is on into
 * windows of time, using WallClock to turn local days and minutes into instants, then sorts the
 * windows and merges those that touch. Inside, moments are whole seconds since 1970, and Date
 * appears only where values enter or leave.
 */
#include "lock/rules/Routine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lock/rules/Calendar.h"
#include "lock/rules/WallClock.h"

namespace vamsu::lock {

namespace {

constexpr std::int64_t kDay = 86400;
// Stands for the end of a window without one. Being the largest value, it wins every std::max in
// the merge of windows; lock turns it back into an empty until.
constexpr std::int64_t kOpen = std::numeric_limits<std::int64_t>::max();

const PrefValue* member(const PrefMap& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> minuteOfDay(const PrefValue* value) {
  const std::int64_t* i = value ? value->get<std::int64_t>() : nullptr;
  if (!i || *i < 0 || *i > 1439) return std::nullopt;
  return *i;
}

// Floors instead of truncating, so moments before 1970 round down too: -0.5 becomes -1, not 0.
std::int64_t wholeSeconds(Date t) { return static_cast<std::int64_t>(std::floor(secondsSince1970(t))); }

}  // namespace

Routine::Routine(std::int64_t begin, std::optional<std::int64_t> end, const std::set<std::int64_t>& days, bool on)
    : begin(begin), end(end), on(on) {
  for (std::int64_t d : days) {
    if (d >= 1 && d <= 7) this->days.insert(d);
  }
}

std::optional<Routine> Routine::fromStored(const PrefValue* stored) {
  const PrefMap* map = stored ? stored->get<PrefMap>() : nullptr;
  if (!map) return std::nullopt;
  const auto begin = minuteOfDay(member(*map, "begin"));
  if (!begin) return std::nullopt;
  const PrefValue* untilTap = member(*map, "totTik");
  const bool* untilTapFlag = untilTap ? untilTap->get<bool>() : nullptr;
  std::optional<std::int64_t> end;
  // A true "totTik" wins over "einde", which is then not read at all. Without it, a missing or
  // invalid "einde" rejects the entry, so it cannot turn into a lock without an end.
  if (!(untilTapFlag && *untilTapFlag)) {
    end = minuteOfDay(member(*map, "einde"));
    if (!end) return std::nullopt;
  }
  std::set<std::int64_t> days;
  if (const PrefValue* dagen = member(*map, "dagen")) {
    if (const PrefList* list = dagen->get<PrefList>()) {
      // One entry that is not an integer discards all the days. The routine is still returned, but
      // without days it cannot lock.
      std::set<std::int64_t> read;
      bool allIntegers = true;
      for (const PrefValue& v : *list) {
        const std::int64_t* d = v.get<std::int64_t>();
        if (!d) {
          allIntegers = false;
          break;
        }
        read.insert(*d);
      }
      if (allIntegers) days = std::move(read);
    }
  }
  const PrefValue* aan = member(*map, "aan");
  const bool* on = aan ? aan->get<bool>() : nullptr;
  return Routine(*begin, end, days, on && *on);
}

PrefMap Routine::stored() const {
  PrefMap map;
  map.emplace("begin", begin);
  if (end) {
    map.emplace("einde", *end);
  } else {
    map.emplace("totTik", true);
  }
  PrefList dagen;
  for (std::int64_t d : days) dagen.emplace_back(d);
  map.emplace("dagen", std::move(dagen));
  map.emplace("aan", on);
  return map;
}

std::vector<Routine> Routine::list(const PrefValue* stored) {
  std::vector<Routine> out;
  const PrefList* list = stored ? stored->get<PrefList>() : nullptr;
  if (!list) return out;
  for (const PrefValue& entry : *list) {
    // The limit counts accepted routines, so an invalid entry does not use up a place.
    if (out.size() == maxCount) break;
    if (auto r = fromStored(&entry)) out.push_back(std::move(*r));
  }
  return out;
}

std::int64_t Routine::length() const {
  if (!end) return 0;
  // The second modulo lifts a negative remainder: 1380 to 420 gives -960, then 480 minutes. Equal
  // begin and end give 0, which longEnough refuses.
  return ((*end - begin) % 1440 + 1440) % 1440;
}

bool Routine::accepts(const std::vector<Routine>& next, const std::vector<Routine>& current, bool held) {
  if (next.size() > maxCount) return false;
  for (const Routine& r : next) {
    if (!r.longEnough() || r.days.empty()) return false;
  }
  if (!held) return true;
  // Must come before std::equal, which reads as many entries of next as current has. The
  // comparison covers every field, so even switching an existing routine off is refused while
  // held.
  if (next.size() < current.size()) return false;
  return std::equal(current.begin(), current.end(), next.begin());
}

std::optional<Routine::Occurrence> Routine::on_(std::int64_t day, const WallClock& wall) const {
  if (!days.contains(WallClock::weekday(day))) return std::nullopt;
  Occurrence o;
  o.begin = wall.moment(day * kDay + begin * 60);
  if (end) {
    // An end at or before the begin belongs to the next local day. Begin and end are converted
    // separately, so across a clock change the wall times stay and the real length shifts.
    const std::int64_t k = begin >= *end ? 1 : 0;
    o.end = wall.moment((day + k) * kDay + *end * 60);
  }
  return o;
}

std::optional<std::int64_t> Routine::firstBegin(std::int64_t after, const WallClock& wall) const {
  if (!searchable()) return std::nullopt;
  const std::int64_t today = wall.day(after);
  for (std::int64_t d = today - 1; d <= today + 15; ++d) {
    const auto o = on_(d, wall);
    // A window whose begin and end both fall in a skipped hour collapses onto the jump; it is
    // passed over and the search goes on to a later day.
    if (!o || (o->end && o->begin >= *o->end)) continue;
    if (o->begin > after) return o->begin;
  }
  return std::nullopt;
}

std::optional<std::int64_t> Routine::lastBegin(std::int64_t upTo, const WallClock& wall) const {
  if (!searchable()) return std::nullopt;
  const std::int64_t today = wall.day(upTo);
  for (std::int64_t d = today; d >= today - 15; --d) {
    const auto o = on_(d, wall);
    if (!o || (o->end && o->begin >= *o->end)) continue;
    if (o->begin <= upTo) return o->begin;
  }
  return std::nullopt;
}

std::optional<Routine::Lock> Routine::lock(const std::vector<Routine>& routines, std::optional<Date> savedAt,
                                           std::optional<Date> pausedAt,
                                           const std::optional<std::vector<Routine>>& pausedFor, bool canLock,
                                           Date now, const Calendar& calendar) {
  if (!canLock) return std::nullopt;
  const std::int64_t nowS = wholeSeconds(now);
  const bool paused = pausedAt.has_value();
  const std::int64_t pausedS = paused ? wholeSeconds(*pausedAt) : 0;
  const WallClock wall = WallClock::of(calendar);
  const std::int64_t today = wall.day(nowS);

  std::vector<std::pair<std::int64_t, std::int64_t>> windows;
  const std::size_t count = std::min(routines.size(), maxCount);
  for (std::size_t i = 0; i < count; ++i) {
    const Routine& r = routines[i];
    if (!r.on) continue;
    if (!r.end) {
      if (r.days.empty()) continue;
      // The later of the pause and the save, among those given.
      const bool referenced = paused || savedAt.has_value();
      // An until-tap routine locks from its first begin after the pause or save, however long ago
      // that was. With neither given, the last begin up to now counts.
      std::int64_t reference = paused ? pausedS : (savedAt ? wholeSeconds(*savedAt) : 0);
      if (paused && savedAt) reference = std::max(reference, wholeSeconds(*savedAt));
      const auto b = referenced ? r.firstBegin(reference, wall) : r.lastBegin(nowS, wall);
      if (b) windows.emplace_back(*b, kOpen);
      continue;
    }
    if (!r.longEnough() || r.days.empty()) continue;
    // Without a pausedFor list the pause covers every routine. With one, a routine must match in
    // all fields, so an edited routine is no longer paused.
    const bool routinePaused =
        paused && (!pausedFor || std::find(pausedFor->begin(), pausedFor->end(), r) != pausedFor->end());
    // Starts before today because a window can run past midnight, and looks ahead so that
    // adjoining windows can extend the end.
    for (std::int64_t d = today - 2; d <= today + 8; ++d) {
      const auto o = r.on_(d, wall);
      if (!o || !(o->begin < *o->end)) continue;
      // Drops only occurrences that had begun by the pause: pausing at 23:30 lifts 23:00–07:00,
      // while the next night locks again.
      if (routinePaused && pausedS >= o->begin) continue;
      windows.emplace_back(o->begin, *o->end);
    }
  }
  if (windows.empty()) return std::nullopt;
  std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  auto [s, e] = windows.front();
  for (std::size_t i = 1; i < windows.size(); ++i) {
    const auto [b, f] = windows[i];
    // Touching windows join: 09:00–10:00 and 10:00–11:00 give one lock until 11:00. After a gap, a
    // run that ends later than now is kept; an ended one is replaced by the next.
    if (b <= e) {
      e = std::max(e, f);
    } else if (e > nowS) {
      break;
    } else {
      s = b;
      e = f;
    }
  }
  // The run may still lie ahead or be over. The end itself is outside the lock.
  if (!(s <= nowS && nowS < e)) return std::nullopt;
  Lock lock{dateFromSeconds(static_cast<double>(s)), std::nullopt};
  if (e != kOpen) lock.until = dateFromSeconds(static_cast<double>(e));
  return lock;
}

}  // namespace vamsu::lock
