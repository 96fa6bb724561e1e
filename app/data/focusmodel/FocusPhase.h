#pragma once

#include <cstdint>
#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// One stretch of a session: a focus block, or a pause or manual break.
// `to` is empty only for the one open phase of a session without blocks.
struct FocusPhase {
  bool isFocus = true;
  std::int64_t index = 0;  // 0-based cycle number
  Moment from;
  std::optional<Moment> to;

  bool operator==(const FocusPhase&) const = default;

  Duration left(Moment t) const;
  // 0..1; an open phase fills once an hour and starts again.
  double progress(Moment t) const;
};

}  // namespace vamsu::app
