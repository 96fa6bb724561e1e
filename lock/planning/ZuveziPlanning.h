#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lock/core/LockPlanning.h"
#include "lock/screentime/DeviceActivity.h"
#include "lock/screentime/FamilyActivitySelection.h"
#include "lock/screentime/ManagedSettingsStore.h"

namespace vamsu {
class Clock;
class MomentTimers;
}  // namespace vamsu

namespace vamsu::lock {

class ZuveziCore;

// The lock's time side and its shield. A running session is carried by a few
// one-shot activities in the centre: its blocks (two at a time), the 24-hour
// cap, the end its rule sets and the end of a break. When one begins or ends
// the session rules decide, from the stored session and the trusted time,
// whether to lock, free, end or re-lock. Nothing here is stored beyond a few
// preference keys: every start of the process plans again from the session.
//
// Moments are trusted time; the centre runs on the device clock, so they are
// shifted by the stored skew on the way in. Runs on the UI thread.
class ZuveziPlanning final : public LockPlanning {
 public:
  // Installs itself on the engine; both must outlive each other's use.
  ZuveziPlanning(ZuveziCore& core, const Clock& wall, MomentTimers& timers);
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

  // --- The centre's callbacks and the start of the process.

  void intervalStarted(const DeviceActivityName& name);
  void intervalEnded(const DeviceActivityName& name);
  // Keeps the app-removal flag cleared unless a session asks for it.
  void removalSafetyNet(Date now);
  void reapplyShieldIfNeeded(Date now);

  // --- The shield.

  void shield(bool session, bool routine);
  void fill(ManagedSettingsStore& store, const FamilyActivitySelection& selection);
  std::optional<ApplicationToken> selfToken() const;
  std::optional<ActivityCategoryToken> selfCategory() const;

  // The block number of a "vamsu.blok." name.
  static std::optional<std::int64_t> blockIndex(const DeviceActivityName& name);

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

  ZuveziCore& core_;
  const Clock& wall_;
};

}  // namespace vamsu::lock
