#pragma once

#include <QString>

#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

class FocusChoice;
class FocusControl;

// The running block as the pieces outside the focus pages show it: its time
// (left of a countdown, else counted focus), progress, course caption and
// whether it pauses. None when no session is shown.
struct RunningBlock {
  Duration time{0};
  double progress = 0;
  std::optional<QString> caption;
  bool paused = false;

  static std::optional<RunningBlock> of(const FocusControl& store, const FocusChoice& choice);
  bool operator==(const RunningBlock&) const = default;
};

}  // namespace vamsu::app
