#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// Block and pause lengths are kept at most a week. A session ends within a
// day of its start, so a longer block never ends inside one; the bound keeps
// the rhythm arithmetic of a record from elsewhere finite.
inline constexpr std::int64_t kFocusMinutesLimit = 7 * 24 * 60;

// Pause minutes after a block of `block` minutes: 0 without blocks, else
// 5 x round(block / 25) within 5..15.
int focusPauseFor(std::int64_t block);

// A beat of a computer's app-only session further back than this means the
// app was not running or the computer slept.
inline constexpr std::chrono::seconds kFocusAwayLimit{600};

// A computer's session whose last beat is further back than the away limit:
// it is gone.
bool focusAsleep(const FocusSession& session, Moment at);

// The latest end of a session: 24 hours after its start.
Moment focusCapStop(Moment start);

// A countdown length: the nearest multiple of 5 minutes (halves up) within
// 5..775.
int focusCountdownClamp(std::int64_t minutes);

struct FocusSpan {
  Moment from;
  Moment to;
  bool operator==(const FocusSpan&) const = default;
};

// The span from..to cut at every local midnight; empty when to is not after
// from.
std::vector<FocusSpan> focusDayParts(Moment from, Moment to);

// "50 + 10 min", or the stopwatch word without blocks.
QString focusLengthLabel(std::int64_t block);

}  // namespace vamsu::app
