/*
 * Wires the planning's centre to the session rules and the stores' shields to the blocker, and
 * makes the process-wide objects. The handlers go in before the shield is re-applied, so changes
 * made during start-up already reach the blocker. The shared engine and planning rest on one
 * shared preferences object.
 */
#include "lock/planning/LockStart.h"

#include "lock/core/ZuveziCore.h"
#include "lock/planning/ActivityMonitor.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/boot/BootClock.h"
#include "platform/paths/AppPaths.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"

namespace vamsu::lock {
namespace {

ZuveziDefaults& sharedPreferences() {
  static ZuveziDefaults* preferences = new ZuveziDefaults(AppPaths::groupPreferencesFile());
  return *preferences;
}

}  // namespace

void registerLockPlanning(ZuveziCore& core, ZuveziPlanning& planning, LockBlocker* blocker) {
  ActivityMonitor monitor(core.defaults, core.trusted, core.running, core.ending, core.followed, planning,
                          planning.store);
  // The handler keeps its own copy of the monitor, since the local one ends with this function.
  // The copy holds only references, so the engine and planning must outlive the handlers.
  planning.center.started = [monitor, &core](const DeviceActivityName& name) mutable {
    monitor.intervalStarted(name);
    monitor.removalSafetyNet(core.trustedNow());
  };
  planning.center.ended = [monitor, &core](const DeviceActivityName& name) mutable {
    monitor.intervalEnded(name);
    monitor.removalSafetyNet(core.trustedNow());
  };
  planning.settings.onChange = [&planning, blocker](ManagedSettingsStore&) {
    if (!blocker) return;
    // Rebuilt from every store, not just the changed one: an app shielded by two stores stays in
    // the set when one of them lets it go.
    std::set<std::string> apps;
    std::set<std::string> domains;
    for (const auto& store : planning.settings.all()) {
      if (const auto& a = store->shield.applications()) {
        for (const ApplicationToken& token : *a) apps.insert(token.id);
      }
      if (const auto& w = store->shield.webDomains()) {
        for (const WebDomainToken& token : *w) domains.insert(token.domain);
      }
    }
    blocker->apply(apps, domains);
  };
  monitor.reapplyShieldIfNeeded(core.trustedNow());
  planning.ensureScheduled(core.trustedNow());
  core.applyLead(std::nullopt);
}

ZuveziPlanning& sharedPlanning() {
  static ZuveziPlanning* planning =
      new ZuveziPlanning(sharedPreferences(), Clock::system(), BootClock::system(), MomentTimers::system());
  return *planning;
}

// Making the engine makes the planning first. The planning's constructor must never call back
// here, as re-entering a static's initialisation is undefined.
ZuveziCore& sharedCore() {
  static ZuveziCore* core =
      new ZuveziCore(sharedPreferences(), Clock::system(), BootClock::system(), sharedPlanning());
  return *core;
}

}  // namespace vamsu::lock
