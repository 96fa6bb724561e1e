// The session's activities: what is registered with the centre.
#include <QDateTime>

#include "lock/core/Breaks.h"
#include "lock/core/LockNames.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/planning/ZuveziPlanning.h"

namespace vamsu::lock {

namespace {

// Registers the running session's blocks, 24-hour cap, end and break end with the centre, and
// takes them away again. The schedule methods turn the session's rules into an interval and pass
// it to `arm`, or do nothing where the rules give no moment. `ensureScheduled` ties them together:
// after a failed plan or a moved clock it clears and rebuilds everything, otherwise it adds what
// the centre lacks. `markPlanned` stores the clock skew and zone that the plan was made under.
constexpr double kCapSeconds = 86400;
// The cap and end intervals end at their moment and last this long, so that
// their end callback is the one that acts.
constexpr double kLeadSeconds = 960;
// Keeps `stopMonitoring` to the session's activities; those of the routines begin with "routine."
// and run on.
constexpr std::string_view kSessionPrefix = "vamsu.";

}  // namespace

// Blocks count from 0, one block plus one pause apart: with 25 and 5 minutes, block 2 begins 60
// minutes after the start and ends at 85. Rules without blocks arm nothing.
void ZuveziPlanning::scheduleBlock(std::int64_t n, Date start, Date now) {
  const ZuveziRules rules = running_.rules();
  if (rules.blockMinutes() <= 0) return;
  const Date blockStart =
      start + Seconds(static_cast<double>(n * (rules.blockMinutes() + rules.pauseMinutes()) * 60));
  // No block begins at or after the cap: with a 30-minute cycle block 47 begins at 23:30 and is
  // armed, block 48 would begin at 24:00 and is not.
  if (!(blockStart < start + Seconds(kCapSeconds))) return;
  Date begin = blockStart;
  // A block under way begins at least a minute back, so that the centre
  // reports its beginning at once.
  if (blockStart <= now) begin = earlier(blockStart, now - Seconds(60));
  // Counted from the block's own start, not from `begin`, so moving the beginning back does not
  // bring the end forward.
  const Date end = blockStart + Seconds(static_cast<double>(rules.blockMinutes() * 60));
  arm(std::string(names::blockPrefix) + std::to_string(n), begin, end, now);
}

void ZuveziPlanning::scheduleCap(Date start, Date now) {
  const Date cap = start + Seconds(kCapSeconds);
  // With a minute or less to go the cap is not armed. A session from 10:00 gets the interval 9:44
  // to 10:00 the next day.
  if (cap > now + Seconds(60)) arm(names::capName, cap - Seconds(kLeadSeconds), cap, now);
}

void ZuveziPlanning::scheduleEnd(Date now) {
  const std::optional<Session> session = running_.session();
  if (!session) return;
  if (const std::optional<Date> at = running_.rules().endToPlan(*session, now)) {
    arm(names::endName, *at - Seconds(kLeadSeconds), *at, now);
  }
}

// Both ends come from `Breaks`, so no lead time is taken off here as it is for the cap and the
// end.
void ZuveziPlanning::armBreakEnd(Date now) {
  if (const auto interval = Breaks::breakEndInterval(defaults_.snapshot(), now)) {
    arm(names::breakName, interval->first, interval->second, now);
  }
}

bool ZuveziPlanning::startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule) {
  return center.startMonitoring(DeviceActivityName{std::string(name)}, schedule);
}

std::vector<std::string> ZuveziPlanning::activities() {
  std::vector<std::string> names;
  for (DeviceActivityName& name : center.activities()) names.push_back(std::move(name.rawValue));
  return names;
}

void ZuveziPlanning::stopMonitoring() {
  std::vector<DeviceActivityName> names;
  for (DeviceActivityName& name : center.activities()) {
    if (name.rawValue.starts_with(kSessionPrefix)) names.push_back(std::move(name));
  }
  if (!names.empty()) center.stopMonitoring(names, false);
  // The mark goes even when nothing was running. In a rebuild this comes before the arming, so a
  // failure noted while arming is kept.
  defaults_.remove(keys::planFailed.name);
}

void ZuveziPlanning::markPlanned() {
  const double skew = defaults_.get(keys::clockSkew).value_or(0);
  // The zone's offset in seconds on the device clock, 7200 for two hours ahead of UTC; it is not
  // taken from trusted time.
  const std::int64_t zone = QDateTime::fromMSecsSinceEpoch(wall_.nowMillis()).offsetFromUtc();
  ZuveziDefaults::Changes changes;
  changes.set(keys::clockPlanned, skew).set(keys::clockZone, zone);
  defaults_.commit(std::move(changes));
}

std::int64_t ZuveziPlanning::currentBlock(Date start, Date now) const {
  const Phase phase = running_.rules().phase(start, now);
  // With blocks of 25 and pauses of 5 minutes, minute 27 lies in the pause after block 0 and gives
  // 1, as does minute 40 in block 1 itself.
  return phase.isPause() ? phase.index + 1 : phase.index;
}

void ZuveziPlanning::ensureScheduled(Date now) {
  if (!defaults_.flag(keys::active)) return;
  const std::optional<Date> start = running_.start();
  if (!start) return;
  const ZuveziRules rules = running_.rules();

  // In either case the intervals in the centre cannot be relied on, so they are all replaced
  // instead of compared.
  if (defaults_.flag(keys::planFailed) || trusted_.clockMoved()) {
    markPlanned();
    stopMonitoring();
    if (rules.blockMinutes() > 0) {
      const std::int64_t k = currentBlock(*start, now);
      scheduleBlock(k, *start, now);
      // The coming block is armed along with the current one; `scheduleBlock` drops it if it would
      // begin past the cap.
      scheduleBlock(k + 1, *start, now);
    }
    scheduleCap(*start, now);
    scheduleEnd(now);
    armBreakEnd(now);
    return;
  }

  // `blocks` starts as "one was found", the other three as "still missing". One block of any
  // number is enough, so a registered block without its successor adds nothing here.
  bool blocks = false;
  bool cap = true;
  bool end = true;
  bool breakEnd = true;
  for (const DeviceActivityName& name : center.activities()) {
    const std::string_view raw = name.rawValue;
    if (raw.starts_with(names::blockPrefix)) blocks = true;  // a block runs: none wanted
    if (raw == names::capName) cap = false;
    if (raw == names::endName) end = false;
    if (raw == names::breakName) breakEnd = false;
  }
  // From here `blocks` means that blocks must be armed, the opposite of what the loop gathered.
  blocks = !blocks && rules.blockMinutes() > 0;
  const std::int64_t k = blocks ? currentBlock(*start, now) : 0;
  if (blocks) {
    const Date kStart =
        *start + Seconds(static_cast<double>(k * (rules.blockMinutes() + rules.pauseMinutes()) * 60));
    // The same bound as in `scheduleBlock`.
    blocks = kStart < *start + Seconds(kCapSeconds);
  }
  cap = cap && *start + Seconds(kCapSeconds) > now + Seconds(60);
  const std::optional<Session> session = running_.session();
  // Without a session there is no end to plan, and `endToPlan` must not be reached.
  end = end && session && rules.endToPlan(*session, now).has_value();
  breakEnd = breakEnd && session && rules.breakEndToPlan(*session, now).has_value();
  if (blocks) {
    scheduleBlock(k, *start, now);
    scheduleBlock(k + 1, *start, now);
  }
  if (cap) scheduleCap(*start, now);
  if (end) scheduleEnd(now);
  if (breakEnd) armBreakEnd(now);
}

}  // namespace vamsu::lock
