#pragma once

#include <set>
#include <string>

namespace vamsu::lock {

class ZuveziCore;
class ZuveziPlanning;

// What hides the locked apps and blanks the locked websites: told the union
// of what all stores shield after every shield change.
class LockBlocker {
 public:
  virtual ~LockBlocker() = default;
  virtual void apply(const std::set<std::string>& appIds, const std::set<std::string>& webDomains) = 0;
};

// The planning half of the lock channel's registration, at the start of the
// process: lets an `ActivityMonitor` over the engine and its planning hear
// the centre's reports, tells the blocker what the stores shield (none:
// nothing is hidden or blanked), then re-applies the shield the stored
// session wants, plans its activities afresh and applies a followed lock.
// The engine must be the one made with this planning; the blocker must
// outlive the planning.
void registerLockPlanning(ZuveziCore& core, ZuveziPlanning& planning, LockBlocker* blocker);

// The process's one planning and its one engine, made on first use over the
// app group's lock preferences, on the system's clocks and kernel timers:
// the planning first, then the engine over the same preferences, given the
// planning. Also when several threads ask at once; never destroyed.
ZuveziPlanning& sharedPlanning();
ZuveziCore& sharedCore();

}  // namespace vamsu::lock
