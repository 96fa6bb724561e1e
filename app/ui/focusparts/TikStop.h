#pragma once

class QWidget;

namespace vamsu::app {

struct StopResult;

// The stop of the running session from a focus face: the choice moment when
// the lock allows breaks in a soft lock; else the store stops the session
// and the outcome is shown as a touch moment when it has something to say
// ("wacht" without the lock core asks first). On the app-only road it stops
// and shows nothing. The moments and the question go through `FocusTouch`.
void tikStop(QWidget* context);

// The lock of the running session from the app: "slotErop" and "teLaat"
// show as a touch moment, "instellen" opens the lock set-up steps.
void tikLock(QWidget* context);

// Whether a stop's outcome is shown as a touch moment.
bool tikStopShows(const StopResult& result, bool nfc, bool wasLocked);

}  // namespace vamsu::app
