#pragma once

#include <QFuture>

#include <atomic>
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

// The engine's one road to its planning. Every part of the engine that arms,
// shields or notices goes through here; while no planning is installed each
// member does nothing and answers as if nothing were planned, so no routine
// locks either.
//
// The planning is installed once, before the engine is used; it may also be
// asked from the notification planning's thread (`routineLock`, through the
// trusted clock), hence the atomic.
class PlanningLink {
 public:
  explicit PlanningLink(ZuveziDefaults& defaults);
  PlanningLink(const PlanningLink&) = delete;
  PlanningLink& operator=(const PlanningLink&) = delete;

  void install(LockPlanning* planning) { planning_.store(planning); }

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
  std::optional<RoutineLock> routineLock(Date now) const;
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
  // Registers the activity for from..until (trusted time) with the centre,
  // on the device clock shifted by the stored skew; a refusal sets
  // "zuvezi.planFout". Every one-shot activity of the engine and of its
  // planning is armed this way.
  void arm(std::string_view name, Date from, Date until, Date now);

 private:
  LockPlanning* planning() const { return planning_.load(); }

  ZuveziDefaults& defaults_;
  std::atomic<LockPlanning*> planning_{nullptr};
};

}  // namespace vamsu::lock
