#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/json/JsonFwd.h"
#include "lock/rules/Moments.h"

namespace vamsu::lock {

// What a touchpoint tap did; stored by its raw text.
enum class TapKind { start, lock };

std::string_view rawValue(TapKind kind);  // "start" or "slot"
std::optional<TapKind> tapKindFromRaw(std::string_view raw);

// A break of a session; it runs at t when from <= t < until.
struct Break {
  Date from;
  Date until;

  bool runsAt(Date t) const { return from <= t && t < until; }

  // {"from", "until"}: seconds since 2001-01-01 UTC.
  Json toJson() const;
  // Both keys are required numbers; anything else reads as nothing.
  static std::optional<Break> fromJson(const Json& json);

  bool operator==(const Break&) const = default;
};

// One running session as the store rebuilds it.
struct Session {
  Date start;
  std::optional<Date> lockedAt;
  std::optional<Date> lastTap;
  std::optional<TapKind> lastTapKind;
  std::optional<Date> stopAskedAt;
  bool startedByTap = false;
  std::optional<Date> appStart;
  bool soft = false;
  bool strict = false;
  bool fixed = false;
  std::vector<Break> breaks;
  bool table = false;

  bool locked() const { return lockedAt.has_value(); }
  // Tied to the touchpoint: locked, started by a tap, or last tapped to start.
  bool usesTapPoint() const;
  // The moment the touchpoint took hold, never before the start.
  Date tapPointSince() const;

  bool operator==(const Session&) const = default;
};

}  // namespace vamsu::lock
