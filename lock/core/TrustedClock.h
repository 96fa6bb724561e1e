#pragma once

#include <optional>
#include <string>

#include "lock/time/Date.h"
#include "platform/prefs/PrefValue.h"

namespace vamsu::lock {

// Deciding which time to trust: the wall clock while it agrees with the time
// measured on the boot clock since a stored anchor, the measured time when
// someone moved the wall clock. Pure; the lock core adds the clocks and the
// store.
struct TrustedClock {
  // One look at the clocks.
  struct Reading {
    Date wall;                        // the system clock
    double mono = 0;                  // seconds of the boot clock
    std::optional<std::string> boot;  // boot session, none when unknown
    bool operator==(const Reading&) const = default;
  };

  // A reading kept as the reference that elapsed time is measured from.
  struct Anchor {
    Date wall;
    double mono = 0;
    std::optional<std::string> boot;

    static Anchor of(const Reading& reading) { return {reading.wall, reading.mono, reading.boot}; }

    // The stored form {"wand": s since 1970, "mono": s, "opstart": boot id};
    // none when the value does not fit.
    static std::optional<Anchor> fromStored(const std::optional<PrefValue>& stored);
    PrefMap stored() const;

    bool operator==(const Anchor&) const = default;
  };

  struct Result {
    Date now;
    Anchor anchor;
    double skew = 0;  // wall clock minus measured time; 0 when the wall clock is taken
    bool operator==(const Result&) const = default;
  };

  // Differences up to this many seconds are the clock's own drift: the wall
  // clock is taken and, once the anchor is old enough, becomes the anchor.
  static constexpr double driftBand = 5;
  static constexpr double renewAfter = 60;
  // Up to this many seconds the wall clock is still taken, without renewing.
  static constexpr double trustBand = 90;

  static Result read(const Reading& reading, const std::optional<Anchor>& anchor);
};

}  // namespace vamsu::lock
