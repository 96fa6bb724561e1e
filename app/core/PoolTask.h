#pragma once

#include <functional>
#include <memory>

class QObject;

namespace vamsu::app {

// Runs `work` on a pool thread, then `then` on the thread of `receiver` (the
// UI thread) for as long as `receiver` lives. A receiver destroyed while the
// work runs is never called: the hand-back is owned by the receiver and goes
// with it, so nothing is posted to an object that is gone. The work itself
// runs to its end and must own everything it touches.
void runInPool(QObject& receiver, std::function<void()> work, std::function<void()> then);
// The same in the pool's background (`AppPool::startInBackground`): for
// work nothing waits for, such as a back-up.
void runInBackground(QObject& receiver, std::function<void()> work, std::function<void()> then);

// Lets go of `held` on a pool thread. Freeing a study of tens of thousands
// of rows takes the UI thread many milliseconds; when this was the last
// owner, the pool thread pays for it instead. Whatever is held must be
// immutable, and safe to free on any thread.
void releaseInPool(std::shared_ptr<const void> held);

}  // namespace vamsu::app
