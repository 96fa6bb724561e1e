/*
 * Chooses between the wall clock and the time measured on the boot clock, and turns the anchor
 * into its stored map and back. The caller loads an anchor with fromStored, hands it to read with
 * a fresh look at the clocks, and keeps the anchor that comes back for the next call. Nothing is
 * remembered here between calls.
 */
#include "lock/core/TrustedClock.h"

#include <cmath>

namespace vamsu::lock {

TrustedClock::Result TrustedClock::read(const Reading& reading,
                                        const std::optional<Anchor>& anchor) {
  const Result fresh{reading.wall, Anchor::of(reading), 0};
  if (!anchor) return fresh;
  // A missing boot id on either side never counts as a restart.
  const bool restarted = anchor->boot && reading.boot && *anchor->boot != *reading.boot;
  // A boot clock behind the anchor has started over, which also catches a restart when a boot id
  // is absent; elapsed would be negative.
  if (restarted || reading.mono < anchor->mono) return fresh;

  const double elapsed = reading.mono - anchor->mono;
  const Date expected = anchor->wall + Seconds(elapsed);
  const double difference = (reading.wall - expected).count();

  // With an anchor at wall 1000 and mono 50, a reading at mono 150 expects 1100. Wall 1103 is
  // taken and renews the anchor (100 s old), 1150 is taken on the old anchor, and 1300 gives 1100
  // with skew 200.
  if (std::abs(difference) <= driftBand) {
    return {reading.wall, elapsed >= renewAfter ? Anchor::of(reading) : *anchor, 0};
  }
  // Keeping the old anchor lets repeated shifts add up: two of 50 s make 100, past the band.
  if (std::abs(difference) <= trustBand) return {reading.wall, *anchor, 0};
  return {expected, *anchor, difference};
}

std::optional<TrustedClock::Anchor> TrustedClock::Anchor::fromStored(
    const std::optional<PrefValue>& stored) {
  if (!stored) return std::nullopt;
  const PrefMap* map = stored->get<PrefMap>();
  if (!map) return std::nullopt;

  const auto number = [map](const char* name) -> std::optional<double> {
    auto it = map->find(name);
    if (it == map->end()) return std::nullopt;
    if (const double* d = it->second.get<double>()) return *d;
    if (const std::int64_t* i = it->second.get<std::int64_t>()) return static_cast<double>(*i);
    return std::nullopt;
  };
  const std::optional<double> wall = number("wand");
  const std::optional<double> mono = number("mono");
  // A NaN would fail both band comparisons in read and come back as the time.
  if (!wall || !mono || !std::isfinite(*wall) || !std::isfinite(*mono)) return std::nullopt;

  Anchor anchor{dateFromSeconds(*wall), *mono, std::nullopt};
  if (auto it = map->find("opstart"); it != map->end()) {
    if (const std::string* boot = it->second.get<std::string>()) anchor.boot = *boot;
  }
  return anchor;
}

PrefMap TrustedClock::Anchor::stored() const {
  PrefMap map{{"wand", PrefValue(secondsSince1970(wall))}, {"mono", PrefValue(mono)}};
  if (boot) map.emplace("opstart", PrefValue(*boot));
  return map;
}

}  // namespace vamsu::lock
