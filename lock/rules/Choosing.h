#pragma once

namespace vamsu::lock {

// How the selection of locked apps and websites may change now.
enum class Choosing {
  addOnly,       // a lock holds, its shield is down: grow only, shielded at the next block
  addAndShield,  // a lock holds, its shield is up: grow only, shielded at once
  free,          // no lock holds: the selection may be replaced
};

// How touching in and out works without a touchpoint; the raw values are stored.
enum class AppTap : int {
  tagOnly = 0,    // both need the touchpoint
  free = 1,       // both work from the app
  strictOut = 2,  // in from the app, out with the touchpoint
};

}  // namespace vamsu::lock
