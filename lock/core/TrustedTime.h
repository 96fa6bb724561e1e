#pragma once

#include "lock/time/Date.h"
#include "platform/boot/BootClock.h"
#include "platform/time/Clock.h"

namespace vamsu::lock {

class RoutineLockSource;
class ZuveziDefaults;

// The time every entry of the lock core works with. It keeps the anchor on
// the boot clock and the skew from the wall clock ("zuvezi.klok.anker",
// "zuvezi.klok.scheef"). Safe from any thread: the notification planning
// reads it off the UI thread.
class TrustedTime {
 public:
  // The clocks and the routines must outlive it.
  TrustedTime(ZuveziDefaults& defaults, const Clock& clock, const BootClock& boot, RoutineLockSource& routines);
  TrustedTime(const TrustedTime&) = delete;
  TrustedTime& operator=(const TrustedTime&) = delete;

  // The wall clock while nothing is locked or while it agrees with the time
  // measured since the stored anchor; the measured time when the wall clock
  // was moved during a lock. Keeps the anchor and the skew in the store.
  Date trustedNow();

  // Whether the skew or the time zone changed since the schedules were
  // last planned.
  bool clockMoved() const;

 private:
  ZuveziDefaults& defaults_;
  const Clock& clock_;
  const BootClock& boot_;
  // Asked whether a weekly routine locks: a lock in force is what the
  // clock guards.
  RoutineLockSource& routines_;
};

}  // namespace vamsu::lock
