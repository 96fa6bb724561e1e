/*
 * Keeps the trusted time in the preferences, so that it carries over from one call or process to
 * the next. Reading the time is also a write: the anchor and skew are brought up to date before
 * the chosen moment is returned. The moved-clock test only reads, comparing that skew and the zone
 * offset with the values noted at planning.
 */
#include "lock/core/TrustedTime.h"

#include <QDateTime>

#include <cmath>

#include "lock/core/LockPlanning.h"
#include "lock/core/TrustedClock.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {

TrustedTime::TrustedTime(ZuveziDefaults& defaults, const Clock& clock, const BootClock& boot,
                         RoutineLockSource& routines)
    : defaults_(defaults), clock_(clock), boot_(boot), routines_(routines) {}

Date TrustedTime::trustedNow() {
  const TrustedClock::Reading reading{dateFromMicros(clock_.nowMicros()), boot_.seconds(),
                                      boot_.bootId()};
  const std::optional<TrustedClock::Anchor> stored =
      TrustedClock::Anchor::fromStored(defaults_.value(keys::clockAnchor.name));
  TrustedClock::Result result = TrustedClock::read(reading, stored);

  // Only a lock needs protecting from a moved clock; with nothing locked the
  // wall clock is right by definition and the anchor follows it.
  const bool lockInForce =
      defaults_.flag(keys::active) ||
      (!defaults_.list(keys::routines).empty() && routines_.routineLock(result.now).has_value());
  if (!lockInForce) result = {reading.wall, TrustedClock::Anchor::of(reading), 0};

  // During a lock the anchor stays the same until it is renewed, so calls close together write
  // nothing.
  if (!stored || *stored != result.anchor) {
    defaults_.set(keys::clockAnchor, result.anchor.stored());
  }
  if (result.skew != 0) {
    if (defaults_.get(keys::clockSkew) != result.skew) defaults_.set(keys::clockSkew, result.skew);
  } else if (defaults_.exists(keys::clockSkew.name)) {
    defaults_.remove(keys::clockSkew.name);
  }
  return result.now;
}

bool TrustedTime::clockMoved() const {
  const double skew = defaults_.get(keys::clockSkew).value_or(0);
  const double planned = defaults_.get(keys::clockPlanned).value_or(0);
  if (std::abs(skew - planned) > TrustedClock::trustBand) return true;

  const std::optional<std::int64_t> zone = defaults_.get(keys::clockZone);
  // Without a noted zone only the skew can report a change.
  if (!zone) return false;
  const int offsetNow = QDateTime::fromMSecsSinceEpoch(clock_.nowMillis()).offsetFromUtc();
  // Offsets are compared, not zone names, so a daylight saving change counts as well.
  return *zone != offsetNow;
}

}  // namespace vamsu::lock
