#pragma once

#include <QObject>
#include <QString>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/store/focus/SettingsHeld.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class LockSide;

// What a focus face asks of the lock core while its session runs: touching
// out the chosen way, a break and its end, locking, going on, the emergency
// stop, the meal table's end and more time, the session's two touching
// settings and do-not-disturb. Each takes the state the lock core answers,
// so `lockChanged` (and the focus side's `focusChanged`) tell the outcome.
class FocusLockCalls : public QObject {
  Q_OBJECT

 public:
  // What the calls ask of the focus session's side (`FocusControl`).
  class Session : public SettingsHeld {
   public:
    // Stops this device's session, wherever it runs.
    virtual Future<StopResult> stopFocus() = 0;
  };

  FocusLockCalls(LockSide& lock, Session& session, FileMemory& memory, Clock& clock);

  Future<StopResult> tapOutChosen();
  Future<QString> breakFocus(int minutes);
  Future<QString> resumeFocus();
  Future<Done> keepFocusing();
  Future<QString> lockFocus();
  Future<EmergencyResult> emergencyStopFocus();
  Future<StopResult> tableDone();
  Future<Done> tableMore();
  // The meal-table result was shown.
  Future<Done> tableSeen();
  Future<Done> setRemovalBlock(bool on);
  Future<Done> setFocusFixed(bool fixed);
  // Do-not-disturb with locked sessions; not while the settings are held.
  Future<Done> setDnd(bool on);

 private:
  // A stop's outcome once the lock state is read again.
  Future<StopResult> refreshedAfter(const StopResult& result);

  LockSide& lock_;
  Session& session_;
  FileMemory& memory_;
  Clock& clock_;
};

}  // namespace vamsu::app
