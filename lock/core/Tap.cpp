// One touch of a touchpoint: what the session, a followed lock and the
// routines make of it.
#include <type_traits>

#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {

Outcome ZuveziCore::tap(Date now, const std::optional<std::string>& device, const std::optional<QByteArray>& uid,
                        const std::optional<std::string>& kind) {
  recover(now);

  // Without an own session a tap concerns the lock followed from another
  // device, while there is one.
  if (!defaults.flag(keys::active) && following()) {
    if (const std::optional<Lead> l = lead()) {
      if (const auto minutes = ZuveziRules::followTapLocked(*l, now)) return Outcome::locked(*minutes);
    }
    freeFollow(now);
    if (routineLock(now)) return release(std::nullopt, now);
    return Outcome::released(std::nullopt, std::nullopt);
  }

  if (device) {
    if (isDeactivated(*device, uid)) return Outcome::refused();
    remember(*device, uid, kind, now);
  }

  const Snapshot stored = defaults.snapshot();
  const ZuveziRules r = rules(stored);
  const RoutineTap answer = r.tap(session(stored), routineLock(now), now);
  if (const auto* locked = answer.get<RoutineTap::Locked>()) return Outcome::locked(locked->minutes);
  if (const auto* freed = answer.get<RoutineTap::Release>()) return release(freed->stop, now);

  const Decision& decision = answer.get<RoutineTap::Plain>()->decision;
  // The session belongs to the touchpoint that starts or locks it; a tap
  // without one leaves the stored one.
  const auto takePoint = [&] {
    if (device) defaults.set(keys::sessionTouchpoint, *device);
  };
  if (decision.is<Decision::LockOn>()) {
    if (!canShield()) return Outcome::needsSetup();
    takePoint();
    lockOn(now);
    return Outcome::lockOn();
  }
  if (decision.is<Decision::Start>()) {
    const bool locked = canShield();
    takePoint();
    std::optional<std::string> table;
    if (device && isTableCode(*device)) table = *device;
    begin(now, {.locked = locked,
                .source = "tik",
                .tapped = true,
                .course = chosenCourse(now).value_or(IdAndName{}),
                .table = std::move(table)});
    return Outcome::started(defaults.get(keys::courseName), locked);
  }
  return apply(decision, now);
}

}  // namespace vamsu::lock
