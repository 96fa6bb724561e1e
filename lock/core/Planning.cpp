// The engine's members of the lock planning: each reaches the installed
// `LockPlanning`, and does nothing while none is installed.
#include <QFutureInterface>

#include "lock/core/ZuveziCore.h"
#include "platform/json/Json.h"

namespace vamsu::lock {

// As in the members below, planning() is asked anew on each call and its answer held in p, so the
// null test and the call use the same pointer.
void ZuveziCore::stopMonitoring() {
  if (LockPlanning* p = planning()) p->stopMonitoring();
}

void ZuveziCore::markPlanned() {
  if (LockPlanning* p = planning()) p->markPlanned();
}

void ZuveziCore::scheduleBlock(std::int64_t n, Date start, Date now) {
  if (LockPlanning* p = planning()) p->scheduleBlock(n, start, now);
}

void ZuveziCore::scheduleCap(Date start, Date now) {
  if (LockPlanning* p = planning()) p->scheduleCap(start, now);
}

void ZuveziCore::scheduleEnd(Date now) {
  if (LockPlanning* p = planning()) p->scheduleEnd(now);
}

void ZuveziCore::ensureScheduled(Date now) {
  if (LockPlanning* p = planning()) p->ensureScheduled(now);
}

void ZuveziCore::scheduleBreakEnd(Date now) {
  if (LockPlanning* p = planning()) p->scheduleBreakEnd(now);
}

void ZuveziCore::scheduleFollow(Date boundary, Date now) {
  if (LockPlanning* p = planning()) p->scheduleFollow(boundary, now);
}

bool ZuveziCore::followScheduled() {
  LockPlanning* p = planning();
  return p != nullptr && p->followScheduled();
}

void ZuveziCore::fillFollow(const std::optional<FamilyActivitySelection>& selection) {
  if (LockPlanning* p = planning()) p->fillFollow(selection);
}

// The two overloads differ only in argument order. This one is told whether the session wants the
// shield; the other leaves that to the planning.
void ZuveziCore::settle(bool session, Date now) {
  if (LockPlanning* p = planning()) p->settle(session, now);
}

void ZuveziCore::settle(Date now, bool signal) {
  if (LockPlanning* p = planning()) p->settle(now, signal);
}

void ZuveziCore::pauseRoutines(Date now) {
  if (LockPlanning* p = planning()) p->pauseRoutines(now);
}

// Without a planning the answer is the same as when no routine is coming, so callers need one
// check.
std::optional<Date> ZuveziCore::nextRoutineBegin(Date after) {
  if (LockPlanning* p = planning()) return p->nextRoutineBegin(after);
  return std::nullopt;
}

// An empty answer means no routine locks, which leaves the break keys of the lock state to the
// session's own rules.
std::optional<RoutineLock> ZuveziCore::routineLock(Date now) const {
  if (LockPlanning* p = planning()) return p->routineLock(now);
  return std::nullopt;
}

void ZuveziCore::cancelSignals() {
  if (LockPlanning* p = planning()) p->cancelSignals();
}

QFuture<void> ZuveziCore::nextPlanning() {
  if (LockPlanning* p = planning()) return p->nextPlanning();
  // The future is started and then reported finished, so a waiter sees a completed run. A
  // default-made QFuture would count as cancelled instead.
  QFutureInterface<void> done(QFutureInterfaceBase::Started);
  done.reportFinished();
  return done.future();
}

void ZuveziCore::syncRoutineSchedules(bool deep) {
  if (LockPlanning* p = planning()) p->syncRoutineSchedules(deep);
}

Json ZuveziCore::routineState(Date now) {
  if (LockPlanning* p = planning()) return p->routineState(now);
  // An empty object lets the lock state's loop over the keys add nothing.
  return Json::object();
}

void ZuveziCore::fill(std::string_view store, const FamilyActivitySelection& selection) {
  if (LockPlanning* p = planning()) p->fill(store, selection);
}

void ZuveziCore::clear(std::string_view store) {
  if (LockPlanning* p = planning()) p->clear(store);
}

Shielded ZuveziCore::shielded() {
  if (LockPlanning* p = planning()) return p->shielded();
  // All three counts are zero, as for a store that shields nothing.
  return {};
}

bool ZuveziCore::startMonitoring(std::string_view name, const ActivitySchedule& schedule) {
  if (LockPlanning* p = planning()) return p->startMonitoring(name, schedule);
  // The same answer as a refusal by the activity center, so a caller cannot mistake the activity
  // for armed.
  return false;
}

std::vector<std::string> ZuveziCore::activities() {
  if (LockPlanning* p = planning()) return p->activities();
  return {};
}

// Dropping a QFuture neither cancels its run nor waits for it, unlike a future from std::async,
// whose destructor can block.
void ZuveziCore::startPlanning() {
  // The run is queued behind the one before it; the session operation that
  // asked for it does not wait.
  (void)nextPlanning();
}

// Stops the one named activity, where stopMonitoring ends all those of the session. Extending a
// meal needs this to replace just its end.
void ZuveziCore::stopActivity(std::string_view name) {
  if (LockPlanning* p = planning()) p->stopActivity(name);
}

// Takes away one pending notice by id; cancelSignals also removes delivered ones.
void ZuveziCore::removePendingNotice(std::string_view id) {
  if (LockPlanning* p = planning()) p->removePendingNotice(id);
}

}  // namespace vamsu::lock
