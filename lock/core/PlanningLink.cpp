// The engine's road to the lock planning: each member reaches the planning
// the engine was given, and does nothing without one.
#include "lock/core/PlanningLink.h"

#include <QFutureInterface>

#include <cmath>

#include "lock/core/ZuveziDefaults.h"
#include "lock/core/ZuveziKeys.h"
#include "lock/rules/Calendar.h"
#include "lock/rules/WallClock.h"
#include "lock/screentime/DeviceActivity.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

// Rounded down to whole seconds, after the noise of the skew's arithmetic
// below a microsecond is taken out: 11:59:59.9999999 is 12:00:00.
std::int64_t wholeSeconds(double seconds) {
  // Floor goes down before 1970 too: -0.5 becomes -1, where the cast alone would give 0.
  return static_cast<std::int64_t>(std::floor(std::round(seconds * 1e6) / 1e6));
}

}  // namespace

// Shared by the link's arm and by the planning itself, so it takes the planning as a reference;
// the caller has already checked that there is one.
void armOneShot(ZuveziDefaults& defaults, LockPlanning& planning, std::string_view name, Date from, Date until,
                Date now) {
  // The centre runs on the device clock.
  const double skew = defaults.get(keys::clockSkew).value_or(0);
  // All three moments get the same skew and the same rounding, so their order holds, though two
  // within one second can become equal. With a skew of 2.5, the moments 100 and 100.4 both become
  // 102.
  const std::int64_t b = wholeSeconds(secondsSince1970(from) + skew);
  const std::int64_t e = wholeSeconds(secondsSince1970(until) + skew);
  const std::int64_t n = wholeSeconds(secondsSince1970(now) + skew);
  // The wall clock is taken from the current calendar at each call, so the schedule follows the
  // calendar in force when it is armed.
  const DeviceActivitySchedule schedule =
      DeviceActivitySchedule::oneShot(b, e, n, WallClock::of(Calendar::current()));
  // The flag is only raised here: an activity that is accepted later leaves it standing.
  if (!planning.startMonitoring(name, schedule)) defaults.set(keys::planFailed, true);
}

// The defaults are held by reference and must outlive the link as well. A null planning is allowed
// and lasts for the life of the link.
PlanningLink::PlanningLink(ZuveziDefaults& defaults, LockPlanning* planning)
    : defaults_(defaults), planning_(planning) {}

// Without a planning nothing is tried, so the failure flag stays as it was; only a refusal by a
// planning that exists raises it.
void PlanningLink::arm(std::string_view name, Date from, Date until, Date now) {
  if (LockPlanning* p = planning()) armOneShot(defaults_, *p, name, from, until, now);
}

void PlanningLink::stopMonitoring() {
  if (LockPlanning* p = planning()) p->stopMonitoring();
}

void PlanningLink::markPlanned() {
  if (LockPlanning* p = planning()) p->markPlanned();
}

void PlanningLink::scheduleBlock(std::int64_t n, Date start, Date now) {
  if (LockPlanning* p = planning()) p->scheduleBlock(n, start, now);
}

void PlanningLink::scheduleCap(Date start, Date now) {
  if (LockPlanning* p = planning()) p->scheduleCap(start, now);
}

void PlanningLink::scheduleEnd(Date now) {
  if (LockPlanning* p = planning()) p->scheduleEnd(now);
}

void PlanningLink::ensureScheduled(Date now) {
  if (LockPlanning* p = planning()) p->ensureScheduled(now);
}

// The two settle overloads differ only in the order of the bool and the Date. Swapped arguments
// still compile and reach the other one, so check the order at each call.
void PlanningLink::settle(bool session, Date now) {
  if (LockPlanning* p = planning()) p->settle(session, now);
}

void PlanningLink::settle(Date now, bool signal) {
  if (LockPlanning* p = planning()) p->settle(now, signal);
}

void PlanningLink::pauseRoutines(Date now) {
  if (LockPlanning* p = planning()) p->pauseRoutines(now);
}

std::optional<Date> PlanningLink::nextRoutineBegin(Date after) {
  if (LockPlanning* p = planning()) return p->nextRoutineBegin(after);
  return std::nullopt;
}

std::optional<RoutineLock> PlanningLink::routineLock(Date now) {
  if (LockPlanning* p = planning()) return p->routineLock(now);
  return std::nullopt;
}

void PlanningLink::cancelSignals() {
  if (LockPlanning* p = planning()) p->cancelSignals();
}

QFuture<void> PlanningLink::nextPlanning() {
  if (LockPlanning* p = planning()) return p->nextPlanning();
  // The future is started and finished by hand, so waiting on it returns at once.
  QFutureInterface<void> done(QFutureInterfaceBase::Started);
  done.reportFinished();
  return done.future();
}

void PlanningLink::syncRoutineSchedules(bool deep) {
  if (LockPlanning* p = planning()) p->syncRoutineSchedules(deep);
}

Json PlanningLink::routineState(Date now) {
  if (LockPlanning* p = planning()) return p->routineState(now);
  // An empty object rather than a null value, so the caller can look up keys either way.
  return Json::object();
}

void PlanningLink::fill(std::string_view store, const FamilyActivitySelection& selection) {
  if (LockPlanning* p = planning()) p->fill(store, selection);
}

void PlanningLink::clear(std::string_view store) {
  if (LockPlanning* p = planning()) p->clear(store);
}

Shielded PlanningLink::shielded() {
  if (LockPlanning* p = planning()) return p->shielded();
  return {};
}

bool PlanningLink::startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule) {
  if (LockPlanning* p = planning()) return p->startMonitoring(name, schedule);
  // The answer is the same as for a refused schedule, so a caller cannot tell a missing planning
  // from a refusal.
  return false;
}

std::vector<std::string> PlanningLink::activities() {
  if (LockPlanning* p = planning()) return p->activities();
  return {};
}

// Dropping the QFuture neither waits for the run nor cancels it.
void PlanningLink::startPlanning() {
  // The run is queued behind the one before it; the session operation that
  // asked for it does not wait.
  (void)nextPlanning();
}

void PlanningLink::stopActivity(std::string_view name) {
  if (LockPlanning* p = planning()) p->stopActivity(name);
}

void PlanningLink::removePendingNotice(std::string_view id) {
  if (LockPlanning* p = planning()) p->removePendingNotice(id);
}

}  // namespace vamsu::lock
