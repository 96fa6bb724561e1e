#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "app/data/focusmodel/Moment.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/data/routines/Routine.h"

namespace vamsu::app {

// What demonstration runs show of routines: two of them, 09:00–17:00 on
// weekdays and from 22:00 every day until touch-out.
const std::vector<Routine>& routineTrialList();

// The lock state (and the touch, for some) of a routine scene: "routines",
// "routinegeen", "routinefout", "routine", "routinetik", "routineslot",
// "routinesloteind", "routineuit"; none for any other name.
std::optional<std::pair<ZuveziState, std::optional<ZuveziTap>>> routineTrial(const QString& name, Moment now);

}  // namespace vamsu::app
