/*
 * Supplies the current time of the lock core and tells whether the clock has shifted since
 * planning. Each call for the time loads the anchor, lets TrustedClock::read choose, and writes
 * the anchor and skew back; the test for a moved clock then works from the stored skew, so it sees
 * what the last such call left.
 */
#include <QDateTime>

#include <cmath>

#include "lock/core/TrustedClock.h"
#include "lock/core/ZuveziCore.h"
#include "lock/core/ZuveziKeys.h"

namespace vamsu::lock {

Date ZuveziCore::trustedNow() {
  const TrustedClock::Reading reading{dateFromMicros(clock_.nowMicros()), boot_.seconds(),
                                      boot_.bootId()};
  const std::optional<TrustedClock::Anchor> stored =
      TrustedClock::Anchor::fromStored(defaults.value(keys::clockAnchor.name));
  TrustedClock::Result result = TrustedClock::read(reading, stored);

  // Only a lock needs protecting from a moved clock; with nothing locked the
  // wall clock is right by definition and the anchor follows it.
  const bool lockInForce =
      defaults.flag(keys::active) ||
      (!defaults.list(keys::routines).empty() && routineLock(result.now).has_value());
  // Dropping the skew here also clears its key below, so a shift made while nothing is locked
  // leaves no trace.
  if (!lockInForce) result = {reading.wall, TrustedClock::Anchor::of(reading), 0};

  if (!stored || *stored != result.anchor) {
    defaults.set(keys::clockAnchor, result.anchor.stored());
  }
  if (result.skew != 0) {
    if (defaults.get(keys::clockSkew) != result.skew) defaults.set(keys::clockSkew, result.skew);
  } else if (defaults.exists(keys::clockSkew.name)) {
    defaults.remove(keys::clockSkew.name);
  }
  return result.now;
}

bool ZuveziCore::clockMoved() const {
  const double skew = defaults.get(keys::clockSkew).value_or(0);
  const double planned = defaults.get(keys::clockPlanned).value_or(0);
  // A skew of 200 that was planned with 200 is no change; once it falls back to 0, the gap of 200
  // exceeds the band.
  if (std::abs(skew - planned) > TrustedClock::trustBand) return true;

  const std::optional<std::int64_t> zone = defaults.get(keys::clockZone);
  if (!zone) return false;
  const int offsetNow = QDateTime::fromMSecsSinceEpoch(clock_.nowMillis()).offsetFromUtc();
  return *zone != offsetNow;
}

}  // namespace vamsu::lock
