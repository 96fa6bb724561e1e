// One touch of a touchpoint: what the session, a followed lock and the
// routines make of it.
#include "lock/core/Taps.h"

#include <type_traits>

#include "lock/core/Following.h"
#include "lock/core/NextSession.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/Selection.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionLife.h"
#include "lock/core/SessionStore.h"
#include "lock/core/Touchpoints.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {
namespace {

// The choice between a break and stopping holds this long after the tap.
constexpr double choiceHolds = 120;

using Snapshot = ZuveziDefaults::Snapshot;
using Changes = ZuveziDefaults::Changes;

}  // namespace

Taps::Taps(ZuveziDefaults& defaults, NextSession& next, Touchpoints& touchpoints, Selection& selection,
           SessionEnd& ending, SessionLife& life, Following& following, PlanningLink& planning)
    : defaults_(defaults),
      next_(next),
      touchpoints_(touchpoints),
      selection_(selection),
      ending_(ending),
      life_(life),
      following_(following),
      planning_(planning) {}

Outcome Taps::tap(Date now, const std::optional<std::string>& device, const std::optional<QByteArray>& uid,
                  const std::optional<std::string>& kind) {
  // Runs before the first key is read, so that the tap is judged on the state recover leaves
  // behind.
  ending_.recover(now);

  // Without an own session a tap concerns the lock followed from another
  // device, while there is one.
  if (!defaults_.flag(keys::active) && following_.following()) {
    // Minutes from the rules mean the followed lock still holds and the tap only reports them.
    // With no minutes, or no lead at all, the follow is freed below.
    if (const std::optional<Lead> l = following_.lead()) {
      if (const auto minutes = ZuveziRules::followTapLocked(*l, now)) return Outcome::locked(*minutes);
    }
    following_.freeFollow(now);
    // A routine lock may hold next to the followed one. No own session runs here, so it is
    // released without a stop.
    if (planning_.routineLock(now)) return life_.release(std::nullopt, now);
    return Outcome::released(std::nullopt, std::nullopt);
  }

  if (device) {
    // Checked before remember, so that a refused touchpoint does not enter the list of recent
    // ones.
    if (touchpoints_.isDeactivated(*device, uid)) return Outcome::refused();
    touchpoints_.remember(*device, uid, kind, now);
  }

  // Rules and session are both read from this one snapshot, so they cannot come from different
  // versions of the keys.
  const Snapshot stored = defaults_.snapshot();
  const ZuveziRules r = SessionStore::rules(stored);
  const RoutineTap answer = r.tap(SessionStore::session(stored), planning_.routineLock(now), now);
  if (const auto* locked = answer.get<RoutineTap::Locked>()) return Outcome::locked(locked->minutes);
  if (const auto* freed = answer.get<RoutineTap::Release>()) return life_.release(freed->stop, now);

  // Locked and Release have returned above, so the answer must be Plain here. A further kind of
  // answer needs its own branch before this line, or the pointer is null.
  const Decision& decision = answer.get<RoutineTap::Plain>()->decision;
  // The session belongs to the touchpoint that starts or locks it; a tap
  // without one leaves the stored one.
  const auto takePoint = [&] {
    if (device) defaults_.set(keys::sessionTouchpoint, *device);
  };
  if (decision.is<Decision::LockOn>()) {
    // Returns before takePoint, so a lock that cannot be set up leaves the stored touchpoint as it
    // was.
    if (!selection_.canShield()) return Outcome::needsSetup();
    takePoint();
    life_.lockOn(now);
    return Outcome::lockOn();
  }
  if (decision.is<Decision::Start>()) {
    // Unlike locking, starting goes on without a shield: the session then begins unlocked.
    const bool locked = selection_.canShield();
    takePoint();
    std::optional<std::string> table;
    if (device && Touchpoints::isTableCode(*device)) table = *device;
    // With no chosen course an empty one is passed, because leaving the field out would mean the
    // planned course. The task is left out, so the planned one applies.
    life_.begin(now, {.locked = locked,
                      .source = "tik",
                      .tapped = true,
                      .course = next_.chosenCourse(now).value_or(IdAndName{}),
                      .table = std::move(table)});
    return Outcome::started(defaults_.get(keys::courseName), locked);
  }
  return life_.apply(decision, now);
}


std::optional<std::string> Taps::chooseAppTap(bool on, bool strict, Date now) {
  const AppTap wanted = !on ? AppTap::tagOnly : strict ? AppTap::strictOut : AppTap::free;
  bool allowed = true;
  // Only a real change of mode is held against the rules; choosing the current mode again passes
  // even while a lock holds.
  if (wanted != touchpoints_.appTapMode()) {
    ending_.recover(now);
    const Snapshot stored = defaults_.snapshot();
    allowed = !SessionStore::rules(stored).held(SessionStore::session(stored), planning_.routineLock(now), now);
  }
  // Tested before the lock, so strictOut with neither a known touchpoint nor a paired camera
  // answers "tikpunt" even when "opSlot" would apply too.
  if (wanted == AppTap::strictOut && touchpoints_.known().empty() && !Touchpoints::cameraPaired()) return "tikpunt";
  if (wanted != touchpoints_.appTapMode() && !allowed) return "opSlot";

  Changes c;
  // One commit for both flags, since appTapMode reads them together: tagOnly is false and false,
  // free is true and false, strictOut is true and true.
  c.set(keys::withoutTouchpoint, on).set(keys::tapOutWithTouchpoint, wanted == AppTap::strictOut);
  defaults_.commit(std::move(c));
  return std::nullopt;
}

std::optional<Outcome> Taps::tapOutAfterChoice(Date now) {
  ending_.recover(now);
  const Snapshot stored = defaults_.snapshot();
  const std::optional<Session> s = SessionStore::session(stored);
  if (!s) return std::nullopt;
  const std::optional<Date> offered = SessionStore::choiceAt(defaults_.snapshot());
  // At 119 seconds the choice still holds, at 120 it is gone. A clock set back to before the offer
  // ends it too.
  if (!offered || now < *offered || secondsBetween(*offered, now) >= choiceHolds) return std::nullopt;

  // Asks the rules again for this moment. If they no longer answer with a choice, nothing is
  // stopped.
  const Decision d = SessionStore::rules(stored).tap(s, now);
  const auto* choose = d.get<Decision::Choose>();
  if (!choose) return std::nullopt;

  Changes c;
  // Removed before the stop is carried out, so one offer cannot be used twice.
  c.remove(keys::choiceAt.name).remove(keys::choiceSession.name);
  defaults_.commit(std::move(c));
  return life_.apply(Decision::stop(choose->early), now);
}

}  // namespace vamsu::lock
