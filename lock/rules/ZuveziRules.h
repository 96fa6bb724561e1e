#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json/JsonFwd.h"
#include "lock/rules/Calendar.h"
#include "lock/rules/Choosing.h"
#include "lock/rules/Decision.h"
#include "lock/rules/End.h"
#include "lock/rules/Interval.h"
#include "lock/rules/Lead.h"
#include "lock/rules/MergeShield.h"
#include "lock/rules/Moments.h"
#include "lock/rules/Phase.h"
#include "lock/rules/RoutineLock.h"
#include "lock/rules/RoutineTap.h"
#include "lock/rules/Session.h"
#include "lock/rules/Switch.h"

namespace vamsu::lock {

// The rule book of the lock: the settings of one session (block length, pause
// length, end rule) and every answer the lock core needs about a session at a
// moment. Pure: it reads no clock, preferences or files; the moment is always
// handed in.
class ZuveziRules {
 public:
  using End = lock::End;
  using TapKind = lock::TapKind;
  using Session = lock::Session;
  using Break = lock::Break;
  using Switch = lock::Switch;
  using Decision = lock::Decision;
  using IntervalEnd = lock::IntervalEnd;
  using Interval = lock::Interval;
  using Phase = lock::Phase;
  using Choosing = lock::Choosing;
  using AppTap = lock::AppTap;
  using RoutineTap = lock::RoutineTap;
  using Lead = lock::Lead;

  using DayPart = std::pair<Date, Date>;
  using EmergencyCounts = std::map<std::string, std::int64_t>;
  struct Emergency {
    EmergencyCounts counts;
    std::optional<std::string> deactivate;
    bool operator==(const Emergency&) const = default;
  };

  // Block and pause minutes are held to 0…minuteLimit; a block below 1
  // minute makes the session one endless block without pauses.
  ZuveziRules(std::int64_t blockMinutes, std::int64_t pauseMinutes, End end);

  std::int64_t blockMinutes() const { return blockMinutes_; }
  std::int64_t pauseMinutes() const { return pauseMinutes_; }
  const End& end() const { return end_; }

  bool operator==(const ZuveziRules&) const = default;

  // --- cycles of blocks and pauses

  // Break lengths offered to the user, in minutes: 5, 10, 15.
  static const std::vector<std::int64_t>& breakChoices();
  // The pause that goes with a block: a fifth of it in steps of 5, 5 to 15.
  static std::int64_t pauseFor(std::int64_t block);

  Phase phase(Date start, Date now) const;
  // A block counts as over from 30 seconds before its end.
  bool blockOver(std::int64_t n, Date start, Date now) const;
  // Only block time counts.
  double focusSeconds(Date start, Date end) const;
  Date splitPoint(Date start, Date now) const;

  // --- breaks, release and locking

  std::optional<Break> onBreak(const Session& session, Date now) const;
  double breakSeconds(const Session& session, Date upTo) const;
  bool released(const Session& session, Date now) const;
  bool canLockFromApp(const Session& session, Date now) const;
  bool locksAtBlockStart(const std::optional<Session>& session, Date now) const;
  std::optional<Decision> countdownLock(const Session& session, Date now) const;
  bool breakOffered(const Session& session, Date now) const;
  // A break must be taken within two minutes of the tap that offered it,
  // except in a soft session.
  bool breakAllowed(const Session& session, std::optional<Date> offeredAt, Date now) const;

  // --- taps, stops and the selection

  Decision tap(const std::optional<Session>& session, Date now) const;
  std::optional<Decision> stop(const std::optional<Session>& session, Date now) const;
  Choosing choosing(const std::optional<Session>& session, Date now) const;

  // --- ends and planned intervals

  // No session outlives 24 hours after its start.
  std::optional<Date> overdueStop(const Session& session, Date now) const;
  std::optional<Date> endToPlan(const Session& session, Date now) const;
  std::optional<Date> breakEndToPlan(const Session& session, Date now) const;
  IntervalEnd intervalEnded(const Interval& interval, const Session& session, Date now) const;

  // --- switch notifications

  std::vector<Switch> switches(Date start, Date after, Date until, std::int64_t limit) const;
  std::string title(const Switch& at, const std::optional<std::string>& course) const;

  // Splits the span at the calendar's midnights.
  static std::vector<DayPart> dayParts(Date from, Date to, const Calendar& calendar);

  // --- weekly routines

  // A lock holds now, so its settings may not be weakened.
  bool held(const std::optional<Session>& session, const std::optional<RoutineLock>& routine, Date now) const;
  RoutineTap tap(const std::optional<Session>& session, const std::optional<RoutineLock>& routine, Date now) const;
  bool shieldWanted(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                    Date now) const;
  Choosing choosing(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                    Date now) const;
  // Up (true), down (false), or leave it (none) because a boundary is near.
  std::optional<bool> shieldToSet(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                                  const std::optional<RoutineLock>& soon, Date now) const;

  // --- following another device

  // Reads the app's map of another device's session; moments in it are
  // milliseconds since 1970.
  static std::optional<Lead> lead(const Json& session, std::string_view device);
  static Follow follow(const Lead& lead, Date now);
  // Minutes a tap here stays refused while a fixed lead runs.
  static std::optional<std::int64_t> followTapLocked(const Lead& lead, Date now);

  // --- emergency stops

  // Charges an emergency stop to a touchpoint; its third stop deactivates it.
  static Emergency emergency(const std::optional<std::string>& target, const EmergencyCounts& counts, bool parent);

 private:
  double blockSeconds() const;
  double cycleSeconds() const;
  Date shiftedOrigin(const Session& session, Date t) const;
  Phase phaseAt(const Session& session, Date t) const;
  bool earlyAt(const Session& session, Date t) const;
  Date plannedStop(const Session& session) const;

  std::int64_t blockMinutes_ = 0;
  std::int64_t pauseMinutes_ = 0;
  End end_;
};

}  // namespace vamsu::lock
