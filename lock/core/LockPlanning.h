#pragma once

#include <QFuture>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/time/Date.h"
#include "lock/rules/RoutineLock.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::lock {
struct DeviceActivitySchedule;
struct FamilyActivitySelection;

// What a settings store shields now, counted.
struct Shielded {
  std::int64_t apps = 0;
  std::int64_t categories = 0;
  std::int64_t sites = 0;
  bool operator==(const Shielded&) const = default;
};

// Which weekly routine locks at a moment: the one question of the planning
// that the trusted clock asks, since a routine lock is guarded like a session.
class RoutineLockSource {
 public:
  virtual ~RoutineLockSource() = default;
  // The weekly routine lock in force at a moment, if any.
  virtual std::optional<RoutineLock> routineLock(Date now) = 0;
};

// What the lock core asks of its planning: the activity schedules, the
// shield, the weekly routines and the local notifications. The engine is
// given its planning when it is made (`ZuveziCore`'s constructor) and its
// parts reach it through `PlanningLink`; the lock planning implements it
// over the lock preferences alone, so it needs nothing of the engine.
//
// The session operations call it on the UI thread; `routineLock` is also asked
// by the trusted clock, which the notification planning reads off that thread.
class LockPlanning : public RoutineLockSource {
 public:
  // Stops every running activity of the session ("vamsu." names), not
  // quietly, and forgets a failed planning.
  virtual void stopMonitoring() = 0;
  // Notes the skew and the time zone the schedules were planned under.
  virtual void markPlanned() = 0;
  // Arms the activity of block n of the running session, counted from start.
  virtual void scheduleBlock(std::int64_t n, Date start, Date now) = 0;
  // Arms the 24-hour cap of a session that began at start.
  virtual void scheduleCap(Date start, Date now) = 0;
  // Arms the end of the running session.
  virtual void scheduleEnd(Date now) = 0;
  // Re-arms whatever of the running session's activities is missing.
  virtual void ensureScheduled(Date now) = 0;

  // Raises the shield when the session wants it or a routine locks at now,
  // lowers it otherwise.
  virtual void settle(bool session, Date now) = 0;
  // Applies the shield that the session and the routines want around now.
  virtual void settle(Date now, bool signal) = 0;

  virtual void pauseRoutines(Date now) = 0;
  virtual std::optional<Date> nextRoutineBegin(Date after) = 0;

  // Removes the lock's pending and delivered notifications.
  virtual void cancelSignals() = 0;
  // Queues one planning run of the notifications after the one before it;
  // the future ends with that run. Nobody in the lock core waits for it.
  virtual QFuture<void> nextPlanning() = 0;

  // Makes the armed routine activities match the stored routines; a failure
  // is stored for the state map.
  virtual void syncRoutineSchedules(bool deep) = 0;
  // The routine keys of the lock state map ("routines", "routineSlot",
  // "routineVolgende", "routineFout"); an empty object without routines.
  virtual Json routineState(Date now) = 0;

  // The settings store of that name: shields the selection with it (the
  // app's own token left out), or sets its four shield fields and its two
  // flags to none.
  virtual void fill(std::string_view store, const FamilyActivitySelection& selection) = 0;
  virtual void clear(std::string_view store) = 0;
  // What the session's own store shields now.
  virtual Shielded shielded() = 0;

  // The activity center: arms an activity, false when it refused;
  // the names of the running activities; stops one activity, not quietly.
  virtual bool startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule) = 0;
  virtual std::vector<std::string> activities() = 0;
  virtual void stopActivity(std::string_view name) = 0;
  // The notification center: removes a pending notification.
  virtual void removePendingNotice(std::string_view id) = 0;
};

}  // namespace vamsu::lock
