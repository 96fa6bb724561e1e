#pragma once

#include <QFuture>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/core/LockPlanning.h"
#include "lock/time/Date.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::lock {

class ZuveziDefaults;

// Registers the activity for from..until (trusted time) with the planning's
// centre, on the device clock shifted by the stored skew; a refusal sets
// "zuvezi.planFout". Every one-shot activity, of the engine and of its
// planning, is armed this way.
void armOneShot(ZuveziDefaults& defaults, LockPlanning& planning, std::string_view name, Date from, Date until,
                Date now);

// The engine's one road to its planning. Every part of the engine that arms,
// shields or notices goes through here. The planning is given when the
// engine is made and never changes, so the link may be asked from any thread
// (the trusted clock asks `routineLock`); without one each member does
// nothing and answers as if nothing were planned, so no routine locks either.
class PlanningLink final : public RoutineLockSource {
 public:
  // The planning, if any, must outlive the link.
  PlanningLink(ZuveziDefaults& defaults, LockPlanning* planning);
  PlanningLink(const PlanningLink&) = delete;
  PlanningLink& operator=(const PlanningLink&) = delete;

  // The members of `LockPlanning`, each passed on.
  void stopMonitoring();
  void markPlanned();
  void scheduleBlock(std::int64_t n, Date start, Date now);
  void scheduleCap(Date start, Date now);
  void scheduleEnd(Date now);
  void ensureScheduled(Date now);
  void settle(bool session, Date now);
  void settle(Date now, bool signal);
  void pauseRoutines(Date now);
  std::optional<Date> nextRoutineBegin(Date after);
  std::optional<RoutineLock> routineLock(Date now) override;
  void cancelSignals();
  // Without a planning: a future that has already ended.
  QFuture<void> nextPlanning();
  void syncRoutineSchedules(bool deep);
  Json routineState(Date now);
  void fill(std::string_view store, const FamilyActivitySelection& selection);
  void clear(std::string_view store);
  Shielded shielded();
  bool startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule);
  std::vector<std::string> activities();
  void stopActivity(std::string_view name);
  void removePendingNotice(std::string_view id);

  // Queues a planning run of the notifications; nobody waits for it.
  void startPlanning();
  // Arms a one-shot activity (see `armOneShot`).
  void arm(std::string_view name, Date from, Date until, Date now);

 private:
  LockPlanning* planning() const { return planning_; }

  ZuveziDefaults& defaults_;
  LockPlanning* const planning_;
};

}  // namespace vamsu::lock
