// The engine's planning: its stores, its centre and the members the engine
// reaches through `LockPlanning` that are not schedules or the shield.
#include "lock/planning/ZuveziPlanning.h"

#include <QThreadPool>

#include "lock/core/ZuveziCore.h"
#include "platform/json/Json.h"
#include "lock/rules/WallClock.h"

namespace vamsu::lock {

namespace {
ManagedSettingsStore::Name storeName(std::string_view name) { return {std::string(name)}; }
}  // namespace

ZuveziPlanning::ZuveziPlanning(ZuveziCore& core, const Clock& wall, MomentTimers& timers)
    : store(settings.make(storeName(names::storeName))),
      oldStores{},
      followStore([this]() -> ManagedSettingsStore& {
        for (std::size_t i = 0; i < oldStores.size(); ++i) {
          oldStores[i] = &settings.make(storeName(names::oldStoreNames[i]));
        }
        return settings.make(storeName(names::followStoreName));
      }()),
      center(wall, timers),
      core_(core),
      wall_(wall),
      runs_(std::make_unique<QThreadPool>()) {
  runs_->setMaxThreadCount(1);
  core_.setPlanning(this);
}

ZuveziPlanning::~ZuveziPlanning() {
  waitForRuns();
  core_.setPlanning(nullptr);
}

bool ZuveziPlanning::routinesStored() const { return !core_.defaults.list(keys::routines).empty(); }

void ZuveziPlanning::stopActivity(std::string_view name) {
  center.stopMonitoring({DeviceActivityName{std::string(name)}}, false);
}

void ZuveziPlanning::settle(bool session, Date now) { shield(session, routineLock(now).has_value()); }

void ZuveziPlanning::settle(Date now, bool signal) {
  const std::optional<RoutineLock> soon = routineLock(now + Seconds(30));
  const std::optional<RoutineLock> current = signal ? soon : routineLock(now);
  const std::optional<Session> session = core_.running.session();
  const ZuveziRules rules = core_.running.rules();
  const std::optional<bool> decision = rules.shieldToSet(session, current, soon, now);
  if (!decision) return;
  if (*decision) {
    shield(!current || rules.shieldWanted(session, std::nullopt, now), current.has_value());
  } else {
    shield(false, false);
  }
}

}  // namespace vamsu::lock
