/*
 * Assembles the lock engine and hands each call to the part that does the work. The constructors
 * differ only in who owns the preferences and whether a planning is given; they meet in one
 * private constructor that wires the parts together. All parts share the same preferences and the
 * same planning link, so what one part stores is there for the next to read. The entries add no
 * checks of their own: refusals and empty results come from the parts unchanged.
 */
#include "lock/core/ZuveziCore.h"

namespace vamsu::lock {

// The null first argument marks the preferences as the caller's, so the engine does not delete
// them.
ZuveziCore::ZuveziCore(ZuveziDefaults& preferences, const Clock& clock, const BootClock& boot, LockPlanning& planning)
    : ZuveziCore(nullptr, &preferences, clock, boot, &planning) {}

// The engine owns the preferences it opens here; the planning stays the caller's.
ZuveziCore::ZuveziCore(QString preferencesFile, const Clock& clock, const BootClock& boot, LockPlanning& planning)
    : ZuveziCore(std::make_unique<ZuveziDefaults>(std::move(preferencesFile)), nullptr, clock, boot, &planning) {}

// The null planning goes on to PlanningLink, so the other parts are wired just as in an engine
// that has one.
ZuveziCore::ZuveziCore(QString preferencesFile, const Clock& clock, const BootClock& boot)
    : ZuveziCore(std::make_unique<ZuveziDefaults>(std::move(preferencesFile)), nullptr, clock, boot, nullptr) {}

// Either own or shared must be set, and own wins if both are. Members are made in the order the
// class declares them, not in the order of this list: ownDefaults_ comes first, so defaults can
// refer to it, and is destroyed last, after the parts that use it. The test looks at ownDefaults_
// because own has already been moved from. A new part must be declared below the parts it
// receives, or it would be handed references to parts not yet made.
ZuveziCore::ZuveziCore(std::unique_ptr<ZuveziDefaults> own, ZuveziDefaults* shared, const Clock& clock,
                       const BootClock& boot, LockPlanning* given)
    : ownDefaults_(std::move(own)),
      defaults(ownDefaults_ ? *ownDefaults_ : *shared),
      planning(defaults, given),
      trusted(defaults, clock, boot, planning),
      running(defaults),
      next(defaults),
      touchpoints(defaults),
      selected(defaults, planning),
      ending(defaults, trusted, planning),
      breaks(defaults, ending, planning),
      life(defaults, trusted, ending, breaks, planning),
      meal(defaults, ending, planning),
      followed(defaults, trusted, selected, ending, planning),
      emergency(defaults, touchpoints, ending, planning),
      weekly(defaults, ending, planning),
      app(defaults, touchpoints, selected, ending, breaks, life, planning),
      taps(defaults, next, touchpoints, selected, ending, life, followed, planning),
      lockState(defaults, touchpoints, selected, ending, meal, followed, planning) {}

bool ZuveziCore::cameraPaired() { return Touchpoints::cameraPaired(); }
// The test belongs to the process, not to one engine, so installing it changes the answer for each
// engine.
void ZuveziCore::setCameraPaired(PairedTest test) { Touchpoints::setCameraPaired(test); }
std::string_view ZuveziCore::refusalText(RoutineRefusal refusal) { return WeeklyRoutines::refusalText(refusal); }

// This call can write the anchor and skew, so it is more than a read. The entries below take the
// moment as an argument; passing one result through a whole operation keeps its steps at the same
// time.
Date ZuveziCore::trustedNow() { return trusted.trustedNow(); }

// The four strings have the same type, so swapping an id with a name, or the first pair with the
// fallback pair, still compiles.
void ZuveziCore::suggest(std::optional<std::string> id, std::optional<std::string> name, std::optional<Date> until,
                         std::optional<std::string> fallbackId, std::optional<std::string> fallbackName) {
  next.suggest(std::move(id), std::move(name), until, std::move(fallbackId), std::move(fallbackName));
}

void ZuveziCore::setPlanTask(std::optional<std::string> id, std::optional<std::string> name,
                             std::optional<Date> until, Date now) {
  next.setPlanTask(std::move(id), std::move(name), until, now);
}

// Unlike the other entries that report an outcome, a tap has one in every case, so there is no
// optional to test.
ZuveziCore::Outcome ZuveziCore::tap(Date now, const std::optional<std::string>& device,
                                    const std::optional<QByteArray>& uid, const std::optional<std::string>& stuk) {
  return taps.tap(now, device, uid, stuk);
}

std::optional<Outcome> ZuveziCore::tapOutAfterChoice(Date now) { return taps.tapOutAfterChoice(now); }

std::optional<std::string> ZuveziCore::chooseAppTap(bool on, bool strict, Date now) {
  return taps.chooseAppTap(on, strict, now);
}

std::optional<std::string> ZuveziCore::pointStuk(const std::string& code) { return touchpoints.pointStuk(code); }

std::optional<Outcome> ZuveziCore::startBreak(std::int64_t minutes, Date now) {
  return breaks.startBreak(minutes, now);
}

bool ZuveziCore::tableMore(Date now) { return meal.tableMore(now); }
std::optional<Outcome> ZuveziCore::tableDone(Date now) { return meal.tableDone(now); }
void ZuveziCore::forgetTableResult() { meal.forgetTableResult(); }

// Preview and stop are separate calls that each get their own now, so the stop does not rely on a
// preview made earlier.
std::optional<ZuveziCore::EmergencyPreview> ZuveziCore::emergencyPreview(Date now) {
  return emergency.emergencyPreview(now);
}

std::optional<ZuveziCore::EmergencyResult> ZuveziCore::emergencyStop(Date now) {
  return emergency.emergencyStop(now);
}

void ZuveziCore::setParentMode(bool on) { emergency.setParentMode(on); }

bool ZuveziCore::configure(std::optional<std::int64_t> block, std::optional<std::int64_t> pause,
                           std::optional<End> end, std::optional<bool> fixed, Date now) {
  return app.configure(block, pause, std::move(end), fixed, now);
}

void ZuveziCore::keepGoing() { app.keepGoing(); }

void ZuveziCore::setPlanBlock(std::int64_t block, std::optional<std::int64_t> pause) {
  app.setPlanBlock(block, pause);
}

// Course and task share a type, as do locked and soft; their order here must match AppEntries,
// since the compiler would not notice a swap.
std::optional<Outcome> ZuveziCore::startFromApp(std::optional<IdAndName> course, std::optional<IdAndName> task,
                                                std::optional<std::string> id, std::optional<Date> begin,
                                                bool locked, bool soft, Date now) {
  return app.startFromApp(std::move(course), std::move(task), std::move(id), begin, locked, soft, now);
}

std::optional<Outcome> ZuveziCore::lockFromApp(Date now) { return app.lockFromApp(now); }

// Begin is required and part may be empty; both are moments, unlike block and pause, which are
// plain numbers.
bool ZuveziCore::adopt(const std::string& id, Date begin, std::optional<Date> part, std::int64_t block,
                       std::optional<std::int64_t> pause, const IdAndName& course, const IdAndName& task,
                       Date now) {
  return app.adopt(id, begin, part, block, pause, course, task, now);
}

void ZuveziCore::setCourse(std::optional<std::string> id, std::optional<std::string> name,
                           std::optional<IdAndName> task, Date now) {
  app.setCourse(std::move(id), std::move(name), std::move(task), now);
}

std::optional<Outcome> ZuveziCore::resumeFromApp(Date now) { return app.resumeFromApp(now); }
std::optional<Outcome> ZuveziCore::stopFromApp(Date now) { return app.stopFromApp(now); }

PrefList ZuveziCore::pendingSessions() const { return ending.pendingSessions(); }
// Clearing goes by id and apart from reading, so a session added between the two calls is not
// named by accident.
void ZuveziCore::removeSessions(const std::vector<std::string>& ids) { ending.removeSessions(ids); }

Json ZuveziCore::state(Date now) { return lockState.state(now); }

// An empty lead or now is passed on as it is; no current time is filled in here.
void ZuveziCore::follow(const std::optional<Lead>& lead, std::optional<Date> now) { followed.follow(lead, now); }
void ZuveziCore::applyLead(std::optional<Date> now) { followed.applyLead(now); }

bool ZuveziCore::forgetFreed(const std::set<std::string>& unlessLive, Date now) {
  return followed.forgetFreed(unlessLive, now);
}

// Both moments are Dates: at comes before now, and swapping them would still compile.
bool ZuveziCore::remoteStop(const std::string& session, Date at, Date now) {
  return followed.remoteStop(session, at, now);
}

// The list is a copy. Changing it has no effect on the stored routines until it goes through
// saveRoutines.
std::vector<Routine> ZuveziCore::routines() const { return weekly.routines(); }

// An empty result means the list was saved; a value is the reason it was refused.
std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::saveRoutines(const std::vector<Routine>& list, Date now) {
  return weekly.saveRoutines(list, now);
}

std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::changeRoutine(std::int64_t index, const Routine& routine,
                                                                     Date now) {
  return weekly.changeRoutine(index, routine, now);
}

// Later indexes shift down after a removal: with three routines, removing index 0 makes the former
// index 2 index 1. Read the list again before the next change.
std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::removeRoutine(std::int64_t index, Date now) {
  return weekly.removeRoutine(index, now);
}

std::optional<ZuveziCore::RoutineRefusal> ZuveziCore::setRoutine(std::int64_t index, bool on, Date now) {
  return weekly.setRoutine(index, on, now);
}

FamilyActivitySelection ZuveziCore::selection() { return selected.selection(); }

std::optional<std::string> ZuveziCore::choose(const FamilyActivitySelection& chosen, Date now) {
  return selected.choose(chosen, now);
}

QFuture<void> ZuveziCore::nextPlanning() { return planning.nextPlanning(); }
void ZuveziCore::ensureScheduled(Date now) { planning.ensureScheduled(now); }
// The same planning link answers TrustedTime when it asks whether a routine locks, so the trusted
// time and this entry go by one source.
std::optional<RoutineLock> ZuveziCore::routineLock(Date now) { return planning.routineLock(now); }

}  // namespace vamsu::lock
