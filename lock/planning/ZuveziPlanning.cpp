// The engine's planning: its stores, its centre and the members the engine
// reaches through `LockPlanning` that are not schedules or the shield.
#include "lock/planning/ZuveziPlanning.h"

#include <QThreadPool>

#include "lock/core/LockNames.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/rules/WallClock.h"
#include "platform/json/Json.h"

namespace vamsu::lock {

namespace {
// Builds the planning's stores, centre and preference views, and settles what the shield must be
// from the session and the routine lock together. Both `settle` methods end in `shield`: one takes
// the caller's word on the session, the other asks the session's rules and may leave the shield as
// it is. The signal runs on the worker thread use these members, so they must have ended before
// the planning goes.
ManagedSettingsStore::Name storeName(std::string_view name) { return {std::string(name)}; }
}  // namespace

ZuveziPlanning::ZuveziPlanning(ZuveziDefaults& preferences, const Clock& wall, const BootClock& boot,
                               MomentTimers& timers)
    : store(settings.make(storeName(names::storeName))),
      oldStores{},
      followStore([this]() -> ManagedSettingsStore& {
        // Members are built in the order they are declared, so `settings` is there already and the
        // stores are made as the session's, the older ones, then the followed one. This also
        // replaces the null pointers `oldStores` began with.
        for (std::size_t i = 0; i < oldStores.size(); ++i) {
          oldStores[i] = &settings.make(storeName(names::oldStoreNames[i]));
        }
        return settings.make(storeName(names::followStoreName));
      }()),
      center(wall, timers),
      defaults_(preferences),
      running_(preferences),
      touchpoints_(preferences),
      trusted_(preferences, wall, boot, *this),
      wall_(wall),
      runs_(std::make_unique<QThreadPool>()) {
  runs_->setMaxThreadCount(1);
}

// A run in progress still uses this object, so it is waited for before the members are destroyed.
ZuveziPlanning::~ZuveziPlanning() { waitForRuns(); }

// A routine that does not count still makes this true.
bool ZuveziPlanning::routinesStored() const { return !defaults_.list(keys::routines).empty(); }

void ZuveziPlanning::arm(std::string_view name, Date from, Date until, Date now) {
  armOneShot(defaults_, *this, name, from, until, now);
}

// Takes a name of any kind and, unlike `stopMonitoring`, leaves the mark of a failed plan.
void ZuveziPlanning::stopActivity(std::string_view name) {
  center.stopMonitoring({DeviceActivityName{std::string(name)}}, false);
}

void ZuveziPlanning::settle(bool session, Date now) { shield(session, routineLock(now).has_value()); }

void ZuveziPlanning::settle(Date now, bool signal) {
  const std::optional<RoutineLock> soon = routineLock(now + Seconds(30));
  // A signal may come just before its moment, so it is judged 30 seconds ahead: at 21:59:50 a
  // routine from 22:00 already counts.
  const std::optional<RoutineLock> current = signal ? soon : routineLock(now);
  const std::optional<Session> session = running_.session();
  const ZuveziRules rules = running_.rules();
  const std::optional<bool> decision = rules.shieldToSet(session, current, soon, now);
  // No decision means that the shield stays as it is, which is not the same as lifting it.
  if (!decision) return;
  if (*decision) {
    // Without a routine lock the session is the reason for the shield. With one, the rules are
    // asked again as if there were no routine, so that a routine alone does not pass for a session
    // and block removing apps.
    shield(!current || rules.shieldWanted(session, std::nullopt, now), current.has_value());
  } else {
    shield(false, false);
  }
}

}  // namespace vamsu::lock
