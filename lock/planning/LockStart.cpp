#include "lock/planning/LockStart.h"

#include "lock/core/ZuveziCore.h"
#include "lock/planning/ZuveziPlanning.h"
#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"

namespace vamsu::lock {

void registerLockPlanning(ZuveziCore& core, ZuveziPlanning& planning, LockBlocker* blocker) {
  planning.center.started = [&core, &planning](const DeviceActivityName& name) {
    planning.intervalStarted(name);
    planning.removalSafetyNet(core.trustedNow());
  };
  planning.center.ended = [&core, &planning](const DeviceActivityName& name) {
    planning.intervalEnded(name);
    planning.removalSafetyNet(core.trustedNow());
  };
  planning.settings.onChange = [&planning, blocker](ManagedSettingsStore&) {
    if (!blocker) return;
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
  planning.reapplyShieldIfNeeded(core.trustedNow());
  planning.ensureScheduled(core.trustedNow());
  core.applyLead(std::nullopt);
}

ZuveziPlanning& sharedPlanning() {
  static ZuveziPlanning* planning = new ZuveziPlanning(ZuveziCore::shared(), Clock::system(), MomentTimers::system());
  return *planning;
}

}  // namespace vamsu::lock
