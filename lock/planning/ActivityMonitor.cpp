// What the centre's reports of the session's activities mean for it.
#include "lock/planning/ActivityMonitor.h"

#include <charconv>

#include "lock/core/Following.h"
#include "lock/core/LockNames.h"
#include "lock/core/LockPlanning.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionStore.h"
#include "lock/core/TrustedTime.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/rules/Interval.h"
#include "lock/screentime/ManagedSettingsStore.h"

namespace vamsu::lock {

ActivityMonitor::ActivityMonitor(ZuveziDefaults& defaults, TrustedTime& trusted, const SessionStore& running,
                                 SessionEnd& ending, Following& followed, LockPlanning& planning,
                                 ManagedSettingsStore& store)
    : defaults_(defaults),
      trusted_(trusted),
      running_(running),
      ending_(ending),
      followed_(followed),
      planning_(planning),
      store_(store) {}

bool ActivityMonitor::routinesStored() const { return !defaults_.list(keys::routines).empty(); }

// The sign is taken off by hand because `from_chars` accepts no leading '+'. After the prefix,
// "+3" gives 3 and "-2" gives -2, while "3x" or nothing at all gives no index.
std::optional<std::int64_t> ActivityMonitor::blockIndex(const DeviceActivityName& name) {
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
  // `from_chars` stops at the first non-digit without an error, so the end is compared as well; a
  // number too big for 64 bits fails through `error`.
  if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
  return negative ? -value : value;
}

void ActivityMonitor::intervalStarted(const DeviceActivityName& name) {
  if (name.rawValue == names::followName) return;
  const Date now = trusted_.trustedNow();
  // Must come before the session is read: an overdue session ends here, and a copy taken earlier
  // would lock for a session that is over.
  ending_.recover(now);
  const ZuveziRules rules = running_.rules();
  const std::optional<Session> session = running_.session();
  bool settled = false;
  if (blockIndex(name) && rules.locksAtBlockStart(session, now)) {
    planning_.settle(true, now);
    settled = true;
  } else if (name.rawValue == names::breakName && session &&
             rules.intervalEnded(Interval::breakEnd(), *session, now).get<IntervalEnd::Relock>()) {
    planning_.settle(true, now);
    settled = true;
  }
  // Runs only when neither session case settled above. The swapped arguments pick the other
  // `settle` overload: a leading bool states the wanted shield, a leading date leaves it to the
  // planning.
  if (!settled && routinesStored()) planning_.settle(now, true);
  if (trusted_.clockMoved()) planning_.ensureScheduled(now);
}

void ActivityMonitor::intervalEnded(const DeviceActivityName& name) {
  const Date now = trusted_.trustedNow();
  // The follow activity is handled apart from the session: only its end counts, and it returns
  // before recovery and routines.
  if (name.rawValue == names::followName) {
    followed_.followEnded(now);
    return;
  }
  ending_.recover(now);
  const std::optional<Session> session = running_.session();
  const std::optional<Interval> which = interval(name.rawValue);
  if (session && which) {
    const ZuveziRules rules = running_.rules();
    const IntervalEnd outcome = rules.intervalEnded(*which, *session, now);
    if (const auto* finish = outcome.get<IntervalEnd::Finish>()) {
      // Ends the session at the moment the rules give, not at `now`, so a late report does not
      // stretch it.
      ending_.finish(finish->at, false, true);
    } else if (const auto* done = outcome.get<IntervalEnd::BlockDone>()) {
      if (done->unlock) planning_.settle(false, now);
      // Breaks push the start later: a session begun at 10:00 with 300 s of breaks is scheduled as
      // if begun at 10:05.
      planning_.scheduleBlock(done->plan, session->start + Seconds(rules.breakSeconds(*session, now)), now);
    } else if (outcome.get<IntervalEnd::Release>()) {
      planning_.settle(false, now);
    } else if (outcome.get<IntervalEnd::Relock>()) {
      planning_.settle(true, now);
    }
  }
  // Unlike in `intervalStarted`, this follows whatever the session case did, so the routines have
  // the last word on the shield.
  if (routinesStored()) planning_.settle(now, true);
  if (trusted_.clockMoved()) planning_.ensureScheduled(now);
}

void ActivityMonitor::removalSafetyNet(Date now) {
  ending_.recover(now);
  // Recovery has run by now, so a session that was overdue no longer holds the flag. An absent
  // preference reads as false and clears it too.
  if (!running_.session() || !defaults_.flag(keys::blockRemoval)) store_.application.denyAppRemoval.reset();
}

void ActivityMonitor::reapplyShieldIfNeeded(Date now) {
  ending_.recover(now);
  planning_.ensureScheduled(now);
  // Only ever locks; when the rules want no shield, nothing is lifted at this step.
  if (running_.rules().shieldWanted(running_.session(), std::nullopt, now)) planning_.settle(true, now);
  if (routinesStored()) {
    // Routine schedules are synced only outside the extension; the settling below happens in both.
    if (!names::inExtension) planning_.syncRoutineSchedules(true);
    planning_.settle(now, false);
  }
  removalSafetyNet(now);
}

}  // namespace vamsu::lock
