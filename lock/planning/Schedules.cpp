// The session's activities: what is registered with the centre, and what
// their beginnings and ends mean for the session.
#include <QDateTime>

#include <charconv>

#include "lock/core/ZuveziCore.h"
#include "lock/planning/ZuveziPlanning.h"

namespace vamsu::lock {

namespace {

constexpr double kCapSeconds = 86400;
// The cap and end intervals end at their moment and last this long, so that
// their end callback is the one that acts.
constexpr double kLeadSeconds = 960;
constexpr std::string_view kSessionPrefix = "vamsu.";

}  // namespace

void ZuveziPlanning::scheduleBlock(std::int64_t n, Date start, Date now) {
  const ZuveziRules rules = core_.running.rules();
  if (rules.blockMinutes() <= 0) return;
  const Date blockStart =
      start + Seconds(static_cast<double>(n * (rules.blockMinutes() + rules.pauseMinutes()) * 60));
  if (!(blockStart < start + Seconds(kCapSeconds))) return;
  Date begin = blockStart;
  // A block under way begins at least a minute back, so that the centre
  // reports its beginning at once.
  if (blockStart <= now) begin = earlier(blockStart, now - Seconds(60));
  const Date end = blockStart + Seconds(static_cast<double>(rules.blockMinutes() * 60));
  core_.planning.arm(std::string(names::blockPrefix) + std::to_string(n), begin, end, now);
}

void ZuveziPlanning::scheduleCap(Date start, Date now) {
  const Date cap = start + Seconds(kCapSeconds);
  if (cap > now + Seconds(60)) core_.planning.arm(names::capName, cap - Seconds(kLeadSeconds), cap, now);
}

void ZuveziPlanning::scheduleEnd(Date now) {
  const std::optional<Session> session = core_.running.session();
  if (!session) return;
  if (const std::optional<Date> at = core_.running.rules().endToPlan(*session, now)) {
    core_.planning.arm(names::endName, *at - Seconds(kLeadSeconds), *at, now);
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
  core_.defaults.remove(keys::planFailed.name);
}

void ZuveziPlanning::markPlanned() {
  const double skew = core_.defaults.get(keys::clockSkew).value_or(0);
  const std::int64_t zone = QDateTime::fromMSecsSinceEpoch(wall_.nowMillis()).offsetFromUtc();
  ZuveziDefaults::Changes changes;
  changes.set(keys::clockPlanned, skew).set(keys::clockZone, zone);
  core_.defaults.commit(std::move(changes));
}

std::int64_t ZuveziPlanning::currentBlock(Date start, Date now) const {
  const Phase phase = core_.running.rules().phase(start, now);
  return phase.isPause() ? phase.index + 1 : phase.index;
}

void ZuveziPlanning::ensureScheduled(Date now) {
  if (!core_.defaults.flag(keys::active)) return;
  const std::optional<Date> start = core_.running.start();
  if (!start) return;
  const ZuveziRules rules = core_.running.rules();

  if (core_.defaults.flag(keys::planFailed) || core_.trusted.clockMoved()) {
    markPlanned();
    stopMonitoring();
    if (rules.blockMinutes() > 0) {
      const std::int64_t k = currentBlock(*start, now);
      scheduleBlock(k, *start, now);
      scheduleBlock(k + 1, *start, now);
    }
    scheduleCap(*start, now);
    scheduleEnd(now);
    core_.breaks.scheduleBreakEnd(now);
    return;
  }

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
  blocks = !blocks && rules.blockMinutes() > 0;
  const std::int64_t k = blocks ? currentBlock(*start, now) : 0;
  if (blocks) {
    const Date kStart =
        *start + Seconds(static_cast<double>(k * (rules.blockMinutes() + rules.pauseMinutes()) * 60));
    blocks = kStart < *start + Seconds(kCapSeconds);
  }
  cap = cap && *start + Seconds(kCapSeconds) > now + Seconds(60);
  const std::optional<Session> session = core_.running.session();
  end = end && session && rules.endToPlan(*session, now).has_value();
  breakEnd = breakEnd && session && rules.breakEndToPlan(*session, now).has_value();
  if (blocks) {
    scheduleBlock(k, *start, now);
    scheduleBlock(k + 1, *start, now);
  }
  if (cap) scheduleCap(*start, now);
  if (end) scheduleEnd(now);
  if (breakEnd) core_.breaks.scheduleBreakEnd(now);
}

std::optional<std::int64_t> ZuveziPlanning::blockIndex(const DeviceActivityName& name) {
  const std::string_view raw = name.rawValue;
  if (!raw.starts_with(names::blockPrefix)) return std::nullopt;
  std::string_view rest = raw.substr(names::blockPrefix.size());
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return negative ? -value : value;
}

void ZuveziPlanning::intervalStarted(const DeviceActivityName& name) {
  if (name.rawValue == names::followName) return;
  const Date now = core_.trusted.trustedNow();
  core_.ending.recover(now);
  const ZuveziRules rules = core_.running.rules();
  const std::optional<Session> session = core_.running.session();
  bool settled = false;
  if (blockIndex(name) && rules.locksAtBlockStart(session, now)) {
    settle(true, now);
    settled = true;
  } else if (name.rawValue == names::breakName && session &&
             rules.intervalEnded(Interval::breakEnd(), *session, now).get<IntervalEnd::Relock>()) {
    settle(true, now);
    settled = true;
  }
  if (!settled && routinesStored()) settle(now, true);
  if (core_.trusted.clockMoved()) ensureScheduled(now);
}

void ZuveziPlanning::intervalEnded(const DeviceActivityName& name) {
  const Date now = core_.trusted.trustedNow();
  if (name.rawValue == names::followName) {
    core_.followed.followEnded(now);
    return;
  }
  core_.ending.recover(now);
  const std::optional<Session> session = core_.running.session();
  const std::optional<Interval> which = interval(name.rawValue);
  if (session && which) {
    const ZuveziRules rules = core_.running.rules();
    const IntervalEnd outcome = rules.intervalEnded(*which, *session, now);
    if (const auto* finish = outcome.get<IntervalEnd::Finish>()) {
      core_.ending.finish(finish->at, false, true);
    } else if (const auto* done = outcome.get<IntervalEnd::BlockDone>()) {
      if (done->unlock) settle(false, now);
      scheduleBlock(done->plan, session->start + Seconds(rules.breakSeconds(*session, now)), now);
    } else if (outcome.get<IntervalEnd::Release>()) {
      settle(false, now);
    } else if (outcome.get<IntervalEnd::Relock>()) {
      settle(true, now);
    }
  }
  if (routinesStored()) settle(now, true);
  if (core_.trusted.clockMoved()) ensureScheduled(now);
}

void ZuveziPlanning::removalSafetyNet(Date now) {
  core_.ending.recover(now);
  if (!core_.running.session() || !core_.defaults.flag(keys::blockRemoval)) store.application.denyAppRemoval.reset();
}

void ZuveziPlanning::reapplyShieldIfNeeded(Date now) {
  core_.ending.recover(now);
  ensureScheduled(now);
  if (core_.running.rules().shieldWanted(core_.running.session(), std::nullopt, now)) settle(true, now);
  if (routinesStored()) {
    if (!names::inExtension) syncRoutineSchedules(true);
    settle(now, false);
  }
  removalSafetyNet(now);
}

}  // namespace vamsu::lock
