#pragma once

#include "app/data/focusmodel/Moment.h"
#include "app/data/tree/TreeState.h"

namespace vamsu::app {

// The first minute of a session on an empty plot, which the focus card plays
// as the seed's first minute.
struct FirstMinute {
  Duration elapsed{0};  // live time so far, under 60 s
  bool moving = false;  // not in a pause
  TreeState after;      // the tree after 60 s of live time

  bool operator==(const FirstMinute&) const = default;
};

}  // namespace vamsu::app
