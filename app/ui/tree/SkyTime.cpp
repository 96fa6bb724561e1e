/*
 * Swaps the given moment for a fixed one while underTest() holds.
 */
#include "app/ui/tree/SkyTime.h"

#include "app/core/RunModes.h"
#include "app/data/tree/scene/Sky.h"

namespace vamsu::app::tree {

Moment skyMomentOf(Moment now) { return underTest() ? testSkyMoment() : now; }

}  // namespace vamsu::app::tree
