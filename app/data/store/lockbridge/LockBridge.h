#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;

// The store's mirror of the lock core's state: read one refresh at a time
// (`refreshZuvezi`), replaced by every state a lock call answers
// (`setZuvezi`), kept fresh by a poll, the app's lifecycle and the end of a
// routine lock; the state as the screens see it; the one offer to touch in
// with a touchpoint; and the do-not-disturb sync and parent mode as the
// store reaches them. `lockChanged` tells every adopted state.
class LockBridge : public QObject {
  Q_OBJECT

 public:
  // What the bridge needs of the focus side (`FocusControl`).
  class Focus {
   public:
    virtual ~Focus() = default;
    // A state was taken: the one-off length and the block length it
    // carries.
    virtual void lockStateTaken(const ZuveziState& state) = 0;
    // This device's lock session runs: a session mirrored from elsewhere
    // gives way.
    virtual void lockSessionRuns() = 0;
    // The state is taken whole: the ticker follows it.
    virtual void lockStateAdopted() = 0;
    // After a refresh read a state (or none): what follows from it on the
    // focus side and in the study.
    virtual Future<Done> afterRefresh(bool stateRead) = 0;
    // The session's held settings (a routine lock, a session held by a
    // touch).
    virtual bool tapSettingsHeld() const = 0;
    virtual std::optional<FocusSession> mirroredSession() const = 0;
  };

  // What the store uses of the do-not-disturb sync; the sync is absent
  // under the test marker and until it is given.
  class DndAccess {
   public:
    virtual ~DndAccess() = default;
    virtual Future<bool> check() = 0;
    virtual void linkShown() = 0;
    // Each adopted lock state, queued on the sync's own chain.
    virtual void observe(const ZuveziState& state) = 0;
    // The app came to the front again, or went out of sight.
    virtual void resumed() = 0;
    virtual void hidden() = 0;
  };
  // Whether a parent code is set; parent mode supplies it, and without it
  // none is.
  class ParentCodeView {
   public:
    virtual ~ParentCodeView() = default;
    virtual bool codeSet() const = 0;
  };

  LockBridge(FileMemory& memory, Clock& clock, TimerSource& timers);
  ~LockBridge() override;

  void setFocus(Focus* focus) { focus_ = focus; }
  void setDndAccess(DndAccess* dnd) { dnd_ = dnd; }
  void setParentCodeView(const ParentCodeView* view) { parentCode_ = view; }
  bool parentCodeSet() const { return parentCode_ && parentCode_->codeSet(); }

  const std::optional<ZuveziState>& lockState() const { return lockState_; }
  bool lockInUse() const { return lockState_ && lockState_->nfc; }
  // Reads the state; requests during a pass cause one more pass.
  Future<Done> refreshZuvezi();
  // Done once a state is known: outside tests a session must not start or
  // stop on a guess of where it runs, so the state is read first when none
  // is known yet.
  Future<Done> stateKnown();
  // Takes a state a lock call answered.
  void setZuvezi(const std::optional<ZuveziState>& state);
  // The device this one is to the others: "mac", or the lock core's.
  QString device() const;
  void setDeviceName(std::optional<QString> name) { deviceName_ = std::move(name); }
  // The lock state as the screens see it: a phone's session mirrored on a
  // computer without the lock core reads as a running lock.
  std::optional<ZuveziState> zuvezi() const;

  // The app's lifecycle, wired by the root: on resume the do-not-disturb
  // sync and a refresh, on hide the sync. Nothing under the test marker.
  void appResumed();
  void appHidden();

  // -- the touchpoint switch --
  bool tagSwitchTried() const { return tagSwitchTried_; }
  bool tagSwitchLater() const { return tagSwitchLater_; }
  // The one offer to touch in with a touchpoint instead of in the app.
  bool tagSwitchOffer() const;
  Future<Done> answerTagSwitch(bool accept);

  // -- small lock settings --
  Future<Done> setDnd(bool on);
  Future<bool> checkDnd();
  void dndLinkShown();

  // Takes the switch's flags up from the device settings (every load).
  void recall();
  // The poll starts; outside tests only.
  void startPoll();
  void dispose();

 signals:
  // A lock state was adopted, or the touchpoint offer changed (parent
  // mode set or removed changes it too).
  void lockChanged();

 private:
  void tell();
  void applyZuvezi(const ZuveziState& state);
  void refreshPass(Future<Done> passes);
  Future<Done> refreshOnce();
  void armRoutineEnd(const ZuveziState& state);
  void watchTagSwitch(const ZuveziState& state);
  Future<Done> applyTagSwitch();
  Moment now() const;

  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;
  Focus* focus_ = nullptr;
  DndAccess* dnd_ = nullptr;
  const ParentCodeView* parentCode_ = nullptr;

  std::optional<ZuveziState> lockState_;
  std::optional<Future<Done>> refreshing_;
  bool refreshAgain_ = false;
  std::optional<QString> deviceName_;
  TimerId routineEndTimer_ = 0;
  TimerId pollTimer_ = 0;
  std::optional<Moment> signalledStart_;
  bool tagSwitchTried_ = false, tagSwitchLater_ = false, tagSwitchBusy_ = false;
  bool disposed_ = false;
};

}  // namespace vamsu::app
