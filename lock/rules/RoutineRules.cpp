// How a weekly routine lock combines with the running session.
#include <type_traits>
#include <variant>

#include "lock/rules/ZuveziRules.h"

namespace vamsu::lock {

// A routine holds whatever the session says. Without one, only a session tied to the touchpoint,
// not soft and not yet released, holds.
bool ZuveziRules::held(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                       Date now) const {
  if (routine) return true;
  if (!session) return false;
  if (session->usesTapPoint() && !session->soft) return !released(*session, now);
  return false;
}

RoutineTap ZuveziRules::tap(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                            Date now) const {
  const Decision d = tap(session, now);
  if (!routine) return RoutineTap::plain(d);
  // With no session the decision above is a start, which is dropped: the tap only releases the
  // routine.
  if (!session) return RoutineTap::release(std::nullopt);
  return std::visit(
      [&](const auto& c) -> RoutineTap {
        using Case = std::decay_t<decltype(c)>;
        // No break is offered while a routine holds: the choice becomes a stop.
        if constexpr (std::is_same_v<Case, Decision::Choose>) {
          return RoutineTap::release(Decision::stop(c.early));
        } else if constexpr (std::is_same_v<Case, Decision::Stop> || std::is_same_v<Case, Decision::Undo> ||
                             std::is_same_v<Case, Decision::LockOff>) {
          return RoutineTap::release(d);
        } else if constexpr (std::is_same_v<Case, Decision::LockOn>) {
          // LockOn means the session is not tied to the touchpoint, so stop decides how it ends.
          // It cannot answer Locked here, because countdownLock needs a locked session.
          return RoutineTap::release(stop(session, now));
        } else if constexpr (std::is_same_v<Case, Decision::Locked>) {
          return RoutineTap::locked(c.minutes);
        } else {
          // Resume ends up here: a tap during a break leaves the routine in force.
          return RoutineTap::plain(d);
        }
      },
      d.value);
}

bool ZuveziRules::shieldWanted(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                               Date now) const {
  if (routine) return true;
  if (!session) return false;
  // A locked session wants the shield only in a block, and not during a break or after its
  // release.
  if (locksAtBlockStart(session, now)) return phaseAt(*session, now).isBlock();
  return false;
}

Choosing ZuveziRules::choosing(const std::optional<Session>& session, const std::optional<RoutineLock>& routine,
                               Date now) const {
  if (routine) return Choosing::addAndShield;
  return choosing(session, now);
}

// Returns nothing when the shield should be left as it is. The session is judged without the
// routine, at now and 30 seconds to either side. If a block ends at 12:00:00, a call at 11:59:40
// sees true now and false at 12:00:10, so it returns nothing.
std::optional<bool> ZuveziRules::shieldToSet(const std::optional<Session>& session,
                                             const std::optional<RoutineLock>& routine,
                                             const std::optional<RoutineLock>& soon, Date now) const {
  if (routine && soon) return true;
  const bool changing = routine.has_value() != soon.has_value();
  if (session && session->locked()) {
    const bool w0 = shieldWanted(session, std::nullopt, now);
    const bool w1 = shieldWanted(session, std::nullopt, now - Seconds(30));
    const bool w2 = shieldWanted(session, std::nullopt, now + Seconds(30));
    // Comes before the check on changing: a session that wants the shield at all three moments
    // keeps it on even as a routine starts or ends.
    if (w0 && w1 && w2) return true;
    // A block boundary or a routine boundary is near: leave the shield alone.
    if (w0 != w1 || w0 != w2 || changing) return std::nullopt;
    return false;
  }
  if (changing) return std::nullopt;
  return false;
}

}  // namespace vamsu::lock
