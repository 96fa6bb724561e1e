#pragma once

#include "app/data/focusmodel/Moment.h"

namespace vamsu::app::tree {

// The moment whose sky a painter shows: `now`, except under the test marker,
// where it is always 21 June 2026 13:00 local time.
Moment skyMomentOf(Moment now);

}  // namespace vamsu::app::tree
