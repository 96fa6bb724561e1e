#pragma once

namespace vamsu::app {

// Tells the executable that a focus block has finished ("klaar" on
// "vamsu/menubalk"), on which it plays a sound and asks for attention.
// Signals go out one at a time, in order; a host that cannot take one
// loses only that one.
class BlockSignal {
 public:
  static void finished();
};

}  // namespace vamsu::app
