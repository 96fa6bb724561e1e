#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/core/LockPlanning.h"
#include "lock/core/SessionStore.h"
#include "lock/core/Touchpoints.h"
#include "lock/core/TrustedTime.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/screentime/DeviceActivity.h"
#include "lock/screentime/FamilyActivitySelection.h"
#include "lock/screentime/ManagedSettingsStore.h"

class QThreadPool;

namespace vamsu {
class BootClock;
class Clock;
class MomentTimers;
class NotificationCenter;
}  // namespace vamsu

namespace vamsu::lock {

struct Routine;

// The lock's time side and its shield. A running session is carried by a few
// one-shot activities in the centre: its blocks (two at a time), the 24-hour
// cap, the end its rule sets and the end of a break. What their beginnings and
// ends mean for the session is the `ActivityMonitor`'s to say. Nothing here
// is stored beyond a few preference keys: every start of the process plans
// again from the session.
//
// The planning is made before its engine and is given to it. It reads the
// lock state from the preferences alone, through views of its own (the
// running session, the touchpoints, the trusted time), so it needs nothing
// of the engine.
//
// Moments are trusted time; the centre runs on the device clock, so they are
// shifted by the stored skew on the way in. Runs on the UI thread.
class ZuveziPlanning final : public LockPlanning {
 public:
  // A planning over the lock preferences, on the wall and boot clocks its
  // engine runs on; the centre's timers are `timers`. All must outlive the
  // planning, which must outlive its engine.
  ZuveziPlanning(ZuveziDefaults& preferences, const Clock& wall, const BootClock& boot, MomentTimers& timers);
  ~ZuveziPlanning() override;
  ZuveziPlanning(const ZuveziPlanning&) = delete;
  ZuveziPlanning& operator=(const ZuveziPlanning&) = delete;

  // --- The engine's planning.

  void stopMonitoring() override;
  void markPlanned() override;
  void scheduleBlock(std::int64_t n, Date start, Date now) override;
  void scheduleCap(Date start, Date now) override;
  void scheduleEnd(Date now) override;
  void ensureScheduled(Date now) override;
  void settle(bool session, Date now) override;
  void settle(Date now, bool signal) override;
  void pauseRoutines(Date now) override;
  std::optional<Date> nextRoutineBegin(Date after) override;
  std::optional<RoutineLock> routineLock(Date now) override;
  void cancelSignals() override;
  QFuture<void> nextPlanning() override;
  void syncRoutineSchedules(bool deep) override;
  Json routineState(Date now) override;
  void fill(std::string_view store, const FamilyActivitySelection& selection) override;
  void clear(std::string_view store) override;
  Shielded shielded() override;
  bool startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule) override;
  std::vector<std::string> activities() override;
  void stopActivity(std::string_view name) override;
  void removePendingNotice(std::string_view id) override;

  // --- The lock's signals.

  // The notification centre the signals go to; none (at first): the runs
  // plan nothing. It lives on the UI thread and must outlive the planning.
  void setNotifications(NotificationCenter* center);
  // "vamsu.zuvezi.0" to "vamsu.zuvezi.59", one per switch in time order.
  static const std::vector<std::string>& signalIds();
  // The end, break-over and meal signals, then the 60 switches.
  static const std::vector<std::string>& lockSignalIds();
  // Waits for the runs asked for so far, answering the centre meanwhile.
  void waitForRuns();

  // --- The routines.

  // Why the routines cannot lock: "tikpunt", "apps", "rooster" or "slot".
  std::optional<std::string> routineTrouble(Date now);
  // Whether a touchpoint is there and the selection can be shielded, the
  // two conditions under which a routine may lock at all.
  bool routinesCanLock();

  // --- The shield.

  void shield(bool session, bool routine);
  void fill(ManagedSettingsStore& store, const FamilyActivitySelection& selection);
  std::optional<ApplicationToken> selfToken() const;
  std::optional<ActivityCategoryToken> selfCategory() const;

  // The repeating daily activity of a routine: from its begin to its end, or
  // for a routine until a touch to 15 minutes before its next begin.
  static DeviceActivitySchedule routineSchedule(const Routine& routine);
  // Whether two schedules repeat alike at the same times of day; a missing
  // second counts as 0.
  static bool sameTimes(const DeviceActivitySchedule& a, const DeviceActivitySchedule& b);

  // The engine's stores (the session's own, seven older ones, the followed
  // lock's) and its activity centre: one set per engine.
  ManagedSettings settings;
  ManagedSettingsStore& store;
  std::array<ManagedSettingsStore*, 7> oldStores;
  ManagedSettingsStore& followStore;
  DeviceActivityCenter center;

 private:
  bool routinesStored() const;
  // The block in progress at now, or in a pause the coming one.
  std::int64_t currentBlock(Date start, Date now) const;
  // The store of that name; a name the engine does not hold yet makes one.
  ManagedSettingsStore& named(std::string_view name);
  // The four shield fields to none.
  static void clearShield(ManagedSettingsStore& store);
  void arm(std::string_view name, Date from, Date until, Date now);
  // The end of the running break, as the engine arms it.
  void armBreakEnd(Date now);

  // One planning run of the signals, on the runs' thread.
  void plan();

  // The lock preferences, shared with the engine, and the planning's own
  // views of them: the trusted time asks this planning whether a routine
  // locks, as the engine's does.
  ZuveziDefaults& defaults_;
  const SessionStore running_;
  Touchpoints touchpoints_;
  TrustedTime trusted_;
  const Clock& wall_;
  std::atomic<NotificationCenter*> notifications_{nullptr};
  // One thread: the runs go in the order asked, never two at a time.
  std::unique_ptr<QThreadPool> runs_;
  std::mutex runsLock_;  // guards lastRun_: runs are asked for from any thread
  QFuture<void> lastRun_;
};

}  // namespace vamsu::lock
