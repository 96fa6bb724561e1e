#pragma once

#include <cstdint>
#include <optional>

#include "lock/screentime/DeviceActivity.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class Following;
class LockPlanning;
class ManagedSettingsStore;
class SessionEnd;
class SessionStore;
class TrustedTime;
class ZuveziDefaults;

// What the centre's reports mean for the session: when one of its activities
// begins or ends, the session rules decide at the trusted now whether to
// lock, free, end or re-lock, and the routines settle the shield after it.
// It listens to the planning's centre (see `registerLockPlanning`) and works
// through the engine's parts that end and follow a session and through the
// planning; neither of them knows it. Keeps nothing: every report rereads
// the stored session. Runs on the UI thread.
class ActivityMonitor {
 public:
  // Everything must outlive the monitor; `store` is the session's own
  // settings store.
  ActivityMonitor(ZuveziDefaults& defaults, TrustedTime& trusted, const SessionStore& running, SessionEnd& ending,
                  Following& followed, LockPlanning& planning, ManagedSettingsStore& store);

  void intervalStarted(const DeviceActivityName& name);
  void intervalEnded(const DeviceActivityName& name);
  // Keeps the app-removal flag cleared unless a session asks for it.
  void removalSafetyNet(Date now);
  // At the start of the process: the shield and the activities the stored
  // session and the routines want.
  void reapplyShieldIfNeeded(Date now);

  // The block number of a "vamsu.blok." name.
  static std::optional<std::int64_t> blockIndex(const DeviceActivityName& name);

 private:
  bool routinesStored() const;

  ZuveziDefaults& defaults_;
  TrustedTime& trusted_;
  const SessionStore& running_;
  SessionEnd& ending_;  // an overdue session ends first; an end interval finishes it
  Following& followed_;  // the end of "volg.slot"
  LockPlanning& planning_;
  ManagedSettingsStore& store_;
};

}  // namespace vamsu::lock
