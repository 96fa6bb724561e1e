/*
 * Passes a running session's requests to the lock core and hands each answered state to the lock
 * side. Most session calls first check that the lock is in use and otherwise answer "uit" or
 * simply finish. Stops answer with a result instead of a state, so they read the lock state again
 * before the caller hears the outcome. The settings calls do nothing while the touching settings
 * are held.
 */
#include "app/data/store/focus/FocusLockCalls.h"

#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusLabels.h"
#include "app/data/store/lockbridge/LockSide.h"
#include "platform/json/Json.h"

// The lock core's calls of a running session: each answer's state is taken
// by the lock bridge.
namespace vamsu::app {

FocusLockCalls::FocusLockCalls(LockSide& lock, Session& session, FileMemory& memory, Clock& clock)
    : lock_(lock), session_(session), memory_(memory), clock_(clock) {}

Future<StopResult> FocusLockCalls::refreshedAfter(const StopResult& result) {
  // The result is copied into the step, because the reference may be gone by the time the refresh
  // ends.
  return lock_.refreshZuvezi().then([result](const Done&) { return result; });
}

Future<StopResult> FocusLockCalls::tapOutChosen() {
  if (!lock_.lockInUse()) return Future<StopResult>::ready(nothingStopped());
  // A soft session ends through the focus side's own stop and not through a touch at the lock
  // core.
  if (lock_.lockState()->soft) return session_.stopFocus();
  return Zuvezi::tapOutChosen().then(this, [this](const StopResult& r) { return refreshedAfter(r); });
}

Future<QString> FocusLockCalls::breakFocus(int minutes) {
  if (!lock_.lockInUse()) return Future<QString>::ready(QStringLiteral("uit"));
  return Zuvezi::startBreak(minutes).then(this, [this](const StartResult& r) {
    // The state is taken whatever the outcome says, and before the outcome is returned, so the
    // caller finds the new state in place.
    lock_.setZuvezi(r.state);
    return r.outcome;
  });
}

Future<QString> FocusLockCalls::resumeFocus() {
  if (!lock_.lockInUse()) return Future<QString>::ready(QStringLiteral("uit"));
  return Zuvezi::resumeBreak().then(this, [this](const StartResult& r) {
    lock_.setZuvezi(r.state);
    return r.outcome;
  });
}

Future<QString> FocusLockCalls::lockFocus() {
  // Waits until the lock state is known before asking whether the lock is in use; the break calls
  // decide at once on what is known now.
  return lock_.stateKnown().then(this, [this](const Done&) -> Future<QString> {
    if (!lock_.lockInUse()) return Future<QString>::ready(QStringLiteral("uit"));
    return Zuvezi::lock().then(this, [this](const StartResult& r) {
      lock_.setZuvezi(r.state);
      return r.outcome;
    });
  });
}

Future<Done> FocusLockCalls::keepFocusing() {
  // Goes to the lock core without asking first whether the lock is in use.
  return Zuvezi::keepGoing().then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<EmergencyResult> FocusLockCalls::emergencyStopFocus() {
  return Zuvezi::emergencyStop().then(this, [this](const EmergencyResult& r) {
    // Keeps the time of the emergency stop in milliseconds, written before the refresh. With "uit"
    // nothing was stopped, so an earlier time stays; the state is read again in both cases.
    if (r.stop.outcome != QStringLiteral("uit")) memory_.write("noodstop", Json(clock_.nowMillis()));
    return lock_.refreshZuvezi().then([r](const Done&) { return r; });
  });
}

Future<StopResult> FocusLockCalls::tableDone() {
  if (!lock_.lockInUse()) return Future<StopResult>::ready(nothingStopped());
  return Zuvezi::tableDone().then(this, [this](const StopResult& r) { return refreshedAfter(r); });
}

Future<Done> FocusLockCalls::tableMore() {
  if (!lock_.lockInUse()) return done();
  return Zuvezi::tableMore().then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<Done> FocusLockCalls::tableSeen() {
  if (!lock_.lockInUse()) return done();
  return Zuvezi::tableSeen().then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<Done> FocusLockCalls::setRemovalBlock(bool on) {
  // A held setting ends as done, just like an applied one, so the caller must look at the state to
  // see whether it changed.
  if (session_.tapSettingsHeld()) return done();
  return Zuvezi::setRemovalBlock(on).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<Done> FocusLockCalls::setFocusFixed(bool fixed) {
  if (session_.tapSettingsHeld()) return done();
  // Sends only the fixed mark and no end rule; the end rule is sent from `FocusLengths`.
  return Zuvezi::configure(std::nullopt, fixed).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<Done> FocusLockCalls::setDnd(bool on) {
  if (session_.tapSettingsHeld()) return done();
  return Zuvezi::setDnd(on).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

}  // namespace vamsu::app
