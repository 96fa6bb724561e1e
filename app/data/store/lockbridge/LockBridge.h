#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/lockbridge/LockSide.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class WaitList;

// The store's mirror of the lock core's state: read one refresh at a time
// (`refreshZuvezi`), replaced by every state a lock call answers
// (`setZuvezi`), kept fresh by a poll, the app's lifecycle and the end of a
// routine lock; the state as the screens see it; and the do-not-disturb
// sync as the store reaches it. It knows nothing of the focus side: what
// follows from a state there listens to `stateTaken`, `refreshRead` and
// `lockChanged` (through `LockSide`).
class LockBridge : public QObject, public LockSide {
  Q_OBJECT

 public:
  // What the bridge needs of the session shown from another device
  // (`MirrorSession`).
  class Mirrored {
   public:
    virtual ~Mirrored() = default;
    // A phone's session shown here reads as a running lock.
    virtual std::optional<FocusSession> mirroredSession() const = 0;
    // This device's lock session runs: the session shown gives way.
    virtual void lockSessionRuns() = 0;
  };

  // What the store uses of the do-not-disturb sync; the sync is absent
  // under the test marker.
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

  LockBridge(Clock& clock, TimerSource& timers, Mirrored& mirrored, DndAccess* dnd = nullptr);
  ~LockBridge() override;

  // A stand-in for the do-not-disturb sync, for tests; the store hands its
  // own to the constructor.
  void setDndAccess(DndAccess* dnd) { dnd_ = dnd; }

  const std::optional<ZuveziState>& lockState() const override { return lockState_; }
  using LockSide::lockInUse;
  // Reads the state; requests during a pass cause one more pass. A pass is
  // done once what its listeners started is (`refreshRead`).
  Future<Done> refreshZuvezi() override;
  // Done once a state is known: outside tests a session must not start or
  // stop on a guess of where it runs, so the state is read first when none
  // is known yet.
  Future<Done> stateKnown() override;
  // Takes a state a lock call answered.
  void setZuvezi(const std::optional<ZuveziState>& state) override;
  // The device this one is to the others: "mac", or the lock core's.
  QString device() const override;
  void setDeviceName(std::optional<QString> name) override { deviceName_ = std::move(name); }
  // The lock state as the screens see it: a phone's session mirrored on a
  // computer without the lock core reads as a running lock.
  std::optional<ZuveziState> zuvezi() const;

  // The app's lifecycle, wired by the root: on resume the do-not-disturb
  // sync and a refresh, on hide the sync. Nothing under the test marker.
  void appResumed();
  void appHidden();

  // -- do-not-disturb --
  Future<bool> checkDnd();
  void dndLinkShown();

  // The poll starts; outside tests only.
  void startPoll();
  void dispose();

  QMetaObject::Connection followTaken(QObject* receiver,
                                      std::function<void(const ZuveziState&)> taken) const override;
  QMetaObject::Connection followChanges(QObject* receiver, std::function<void()> changed) const override;
  QMetaObject::Connection followRefreshes(QObject* receiver,
                                          std::function<void(bool stateRead, WaitList& waits)> read) const override;

 signals:
  // A state was taken, before anything else follows from it here.
  void stateTaken(const vamsu::app::ZuveziState& state);
  // A refresh read the state (or could not): what follows from it is added
  // to `waits`, and the refresh is done once that is.
  void refreshRead(bool stateRead, vamsu::app::WaitList* waits);
  // A lock state was adopted, or what the lock side offers changed (the
  // store also tells it for parent mode and the touchpoint switch).
  void lockChanged();

 private:
  void tell();
  void applyZuvezi(const ZuveziState& state);
  void refreshPass(Future<Done> passes);
  Future<Done> refreshOnce();
  void armRoutineEnd(const ZuveziState& state);
  Moment now() const;

  Clock& clock_;
  TimerSource& timers_;
  Mirrored& mirrored_;
  DndAccess* dnd_ = nullptr;

  std::optional<ZuveziState> lockState_;
  std::optional<Future<Done>> refreshing_;
  bool refreshAgain_ = false;
  std::optional<QString> deviceName_;
  TimerId routineEndTimer_ = 0;
  TimerId pollTimer_ = 0;
  std::optional<Moment> signalledStart_;
  bool disposed_ = false;
};

}  // namespace vamsu::app
