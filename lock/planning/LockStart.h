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
// process: wires the centre's callbacks to the engine and the stores to the
// blocker (none: nothing is hidden or blanked), then re-applies the shield the
// stored session wants, plans its activities afresh and applies a followed
// lock. The blocker must outlive the planning.
void registerLockPlanning(ZuveziCore& core, ZuveziPlanning& planning, LockBlocker* blocker);

// The planning of the process's one engine, made and installed on first use,
// on the system's clock and kernel timers. Never destroyed.
ZuveziPlanning& sharedPlanning();

}  // namespace vamsu::lock
