#pragma once

#include <QString>

#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// The routine lock in force, as the lock state reports it: since when, and
// until when (none: until the user touches out).
struct RoutineLock {
  Moment since;
  std::optional<Moment> until;

  // The clock text of `until` when that lies within the next 24 hours.
  std::optional<QString> endTime(Moment now) const;
  // "Tot je uittikt", "Tot 17:00", or none when the end is far or past.
  std::optional<QString> untilLabel(Moment now) const;
  // "Op slot tot je uittikt", "Op slot tot 17:00" or "Op slot".
  QString label(Moment now) const;

  // The same start, and the same end to the millisecond or none in both.
  bool operator==(const RoutineLock& other) const;
};

}  // namespace vamsu::app
