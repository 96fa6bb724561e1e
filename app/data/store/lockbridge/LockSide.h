#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziState.h"

class QObject;

namespace vamsu::app {

class WaitList;

// The lock core's state as the store's other parts reach it (`LockBridge`
// has it): the last state read, the device this one is, the two roads to a
// newer state (taking the one a call answered, reading it again), and the
// news of it, each followed for as long as a receiver lives. A part that
// moves or reads the lock state takes this, never the bridge itself.
class LockSide {
 public:
  virtual ~LockSide() = default;

  virtual const std::optional<ZuveziState>& lockState() const = 0;
  // The lock core runs this device's sessions.
  bool lockInUse() const { return lockState() && lockState()->nfc; }
  // The device this one is to the others: "mac", or the lock core's.
  virtual QString device() const = 0;
  // The name this device has among the user's devices, as the live-focus
  // sync learns it.
  virtual void setDeviceName(std::optional<QString> name) = 0;

  // Takes a state a lock call answered; none changes nothing.
  virtual void setZuvezi(const std::optional<ZuveziState>& state) = 0;
  // Reads the state again, with all that follows from it here.
  virtual Future<Done> refreshZuvezi() = 0;
  // Done once a state is known (outside tests it is read first when none
  // is known yet).
  virtual Future<Done> stateKnown() = 0;

  // `taken` runs with every state taken, before anything else follows from
  // it; `changed` after all of it.
  virtual QMetaObject::Connection followTaken(QObject* receiver,
                                              std::function<void(const ZuveziState&)> taken) const = 0;
  virtual QMetaObject::Connection followChanges(QObject* receiver, std::function<void()> changed) const = 0;
  // `read` runs after each read of the state (`stateRead`: it brought one)
  // and adds what it starts to `waits`; the refresh is done once those are.
  virtual QMetaObject::Connection followRefreshes(QObject* receiver,
                                                  std::function<void(bool stateRead, WaitList& waits)> read) const = 0;
};

}  // namespace vamsu::app
