#pragma once

#include <functional>

class QObject;

namespace vamsu::app {

// Runs `work` on a pool thread, then `then` on the thread of `receiver` (the
// UI thread) for as long as `receiver` lives. A receiver destroyed while the
// work runs is never called: the hand-back is owned by the receiver and goes
// with it, so nothing is posted to an object that is gone. The work itself
// runs to its end and must own everything it touches.
void runInPool(QObject& receiver, std::function<void()> work, std::function<void()> then);

}  // namespace vamsu::app
