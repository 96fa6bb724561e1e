#pragma once

#include <QString>

#include <optional>

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app {

// What the screens show of a session at one moment (`FocusSession::viewAt`).
struct FocusView {
  std::optional<Moment> breakEnd;  // end of the manual break in progress
  Duration focus{0};               // counted focus time, whole seconds
  std::optional<Duration> left;    // until the countdown end, whole seconds rounded up
  QString line;                    // the status line
  double progress = 0;             // of the current phase, 0..1
  bool inPause = false;
  bool slot = false;
};

}  // namespace vamsu::app
