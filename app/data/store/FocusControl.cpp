/*
 * Runs a focus session from start to stop on one of two sides: in the lock core when lockInUse()
 * holds, otherwise in the store's own ownSession_. Lock core calls go through Zuvezi, and the new
 * state is either taken from the answer by setZuvezi or read again by refreshZuvezi. On the own
 * side ownSession_ is changed first, and then saved, signalled and told to the listeners. A
 * session in mirrorSession_ belongs to another device and blocks a start here while there is no
 * own session. Starting and stopping wait for the lock state, because it decides the side.
 */
#include <QRandomGenerator>

#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/focus/FocusRules.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/l10n/AppLocalizations.h"

// Starting, moving and stopping a focus session, on whichever side runs it.
namespace vamsu::app {
namespace {

QString labelOf(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
}

StopResult nothingStopped(const char* outcome = "uit") {
  StopResult r;
  r.outcome = QString::fromLatin1(outcome);
  return r;
}

}  // namespace

void AppStore::notifyFocus() { tell(&AppStore::focusChanged); }

Moment AppStore::focusNow() const { return momentOfMicros(clock_.nowMicros()); }

// Outside tests a session must not start or stop on a guess of where it
// runs: the lock state is read first when none is known yet.
Future<Done> AppStore::waitForLockState() {
  if (!underTest() && !lockState_) return refreshZuvezi();
  return done();
}

IdName AppStore::coursePair(const std::optional<QString>& id) const {
  if (const auto c = courseOf(id)) return IdName{c->id, labelOf(*c)};
  return IdName{};
}

// The current name comes first, so a rename shows at once; the stored name serves when the course
// no longer exists.
std::optional<QString> AppStore::courseLabel(const std::optional<QString>& courseId,
                                             const std::optional<QString>& stored) const {
  if (const auto c = courseOf(courseId)) return labelOf(*c);
  return stored;
}

// ---- getters ---------------------------------------------------------------

std::optional<FocusSession> AppStore::ownSession() const {
  // While the lock core is in use its answer is final, even if it has no session; ownSession_ is
  // then not consulted.
  if (lockInUse()) return lockState_->session(true);
  return ownSession_;
}

std::optional<FocusSession> AppStore::mirroredSession() const { return mirrorSession_; }

std::optional<FocusSession> AppStore::focusSession() const {
  if (auto own = ownSession()) return own;
  return mirrorSession_;
}

bool AppStore::zuveziElsewhere() const { return !ownSession() && mirrorSession_.has_value(); }

bool AppStore::focusCanStart() const { return !zuveziElsewhere() || lockInUse(); }

std::optional<FocusView> AppStore::focusView() const {
  if (const auto s = focusSession()) return s->viewAt(focusNow());
  return std::nullopt;
}

std::optional<Course> AppStore::focusCourse() const {
  // A running session whose course is unknown gives none here, not the default course.
  if (const auto s = focusSession()) return courseOf(s->courseId);
  return defaultFocusCourse();
}

std::optional<AppStore::StoppedNote> AppStore::focusStopped() const {
  if (stoppedNote_ && between(stoppedNote_->at, focusNow()) < Duration(kStopNoteFor)) return stoppedNote_;
  return std::nullopt;
}

bool AppStore::inFocus() const {
  if (ownSession() || mirrorSession_) return true;
  if (underTest()) return false;
  if (lockState_) return lockState_->active || lockState_->locked || lockState_->routineLock.has_value();
  // With no lock state read yet the answer is yes, so an unknown state is treated as a running
  // one.
  return true;
}

std::optional<QString> AppStore::focusTaskId() const {
  if (const auto s = ownSession()) return s->taskId;
  return std::nullopt;
}

// ---- the other device ------------------------------------------------------

std::optional<QString> AppStore::otherDevice() const {
  if (mirrorSession_) return mirrorSession_->device;
  if (lockState_ && lockState_->followDevice) return lockState_->followDevice;
  return std::nullopt;
}

// A "mac" session seen here runs on another computer; the stored value
// stays "mac", only the word shown is the computer's.
QString AppStore::refusalText(const QString& device) const {
  QString word;
  if (device == QStringLiteral("mac")) {
    word = tr4("computer", "computer", "ordinateur", "Computer");
  } else if (device == QStringLiteral("ipad")) {
    word = QStringLiteral("iPad");
  } else {
    // Any other value, an unknown one included, is shown as iPhone.
    word = QStringLiteral("iPhone");
  }
  return tr4("Je bent ingetikt op je %1. Uittikken kan daar, of hier in TIRLU met je tikpunt.",
             "You’re touched in on your %1. Touch out there, or here in TIRLU with your touchpoint.",
             "Vous êtes badgé sur votre %1. Badgez pour sortir là-bas, ou ici dans TIRLU avec votre balise.",
             "Du bist auf deinem %1 angetippt. Tippe dort wieder an, oder hier in TIRLU mit deinem Tipp-Punkt.")
      .arg(word);
}

// ---- start -----------------------------------------------------------------

Future<Done> AppStore::startFocus(std::optional<QString> courseId, std::optional<Task> task, bool appTap) {
  return waitForLockState().then([this, alive = alive_, courseId, task, appTap](const Done&) -> Future<Done> {
    if (!*alive || disposed_) return done();
    // A task brings its own course: the courseId argument is then ignored, even when the task has
    // no course.
    const std::optional<QString> wantedId = task ? task->courseId : courseId;
    std::optional<IdName> wantedCourse;
    if (wantedId) wantedCourse = coursePair(wantedId);
    std::optional<IdName> wantedTask;
    if (task) wantedTask = IdName{task->id, task->title};

    // A start during an own session becomes a move of that session to the wanted course and task;
    // with neither given it changes nothing.
    if (ownSession()) {
      if (!wantedCourse && !wantedTask) return done();
      if (wantedCourse && wantedCourse->id) choose(wantedCourse->id);
      if (task) setPlanTask(task);
      notifyFocus();
      return moveSession(wantedCourse, wantedTask);
    }

    if (const auto other = otherDevice()) {
      setError(refusalText(*other));
      return done();
    }

    if (!wantedCourse) {
      const auto fallback = defaultFocusCourse();
      wantedCourse = fallback ? IdName{fallback->id, labelOf(*fallback)} : IdName{};
    }
    // Starting without a task also clears the planned one.
    setPlanTask(task);
    // choose() without an id would erase the saved choice, so it is called only with one.
    // lastChoice_ is set either way, so a start without a course is remembered too.
    if (wantedCourse->id) choose(wantedCourse->id);
    lastChoice_ = FocusChoice{focusNow(), wantedCourse->id};

    if (lockInUse()) {
      notifyFocus();
      const bool soft = appTap && lockState_->appTapOn();
      return Zuvezi::start(*wantedCourse, lockState_->locksFromApp(), soft, wantedTask.value_or(IdName{}))
          .then([this, alive](const StartResult& result) -> Future<Done> {
            if (!*alive) return done();
            setZuvezi(result.state);
            return pushPlan();
          });
    }

    const Moment now = focusNow();
    FocusSession s;
    s.device = device();
    // The id joins the device, the start in microseconds and a random number, the last two in base
    // 36, where 35 is z and 36 is 10. The random part, below 2^30, makes a clash unlikely when two
    // sessions start in the same microsecond.
    s.id = s.device + QLatin1Char('-') + QString::number(static_cast<qulonglong>(microsOf(now)), 36) +
           QLatin1Char('-') + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
    s.start = now;
    s.block = blockMinutes_ > 0 ? std::clamp(blockMinutes_, 15, 780) : 0;
    s.pause = focusPauseFor(s.block);
    s.mine = true;
    s.source = QStringLiteral("app");
    s.courseId = wantedCourse->id;
    s.courseName = wantedCourse->name;
    if (wantedTask) {
      s.taskId = wantedTask->id;
      s.taskName = wantedTask->name;
    }
    s.fixed = true;
    // What belongs to an earlier session is cleared before the new one is stored, so its phase,
    // its cap and its timer do not act on this one. A timer handle of 0 means none is running.
    lastPhase_.reset();
    capped_ = false;
    if (cappedTimer_) timers_.cancel(cappedTimer_);
    cappedTimer_ = 0;
    ownSession_ = s;
    saveOwn();
    checkOwn();
    signalNext();
    syncTicker();
    notifyFocus();
    return done();
  });
}

// ---- moving ----------------------------------------------------------------

bool AppStore::taskOfOtherCourse(const std::optional<QString>& taskId, const QString& courseId) const {
  if (!taskId) return false;
  for (const Task& t : *tasks_) {
    if (t.id == *taskId) return t.courseId && *t.courseId != courseId;
  }
  return false;
}

void AppStore::replaceOwn(FocusSession session) {
  ownSession_ = std::move(session);
  saveOwn();
  signalNext();
  notifyFocus();
}

// An argument without a value leaves that part as it is, while an empty pair clears it:
// focusTaskDone passes an empty task to drop it. When only the course changes, a task that belongs
// to another course is taken off the session and out of the plan; a task without a course, or one
// not in the list, stays.
Future<Done> AppStore::moveSession(std::optional<IdName> course, std::optional<IdName> task) {
  const std::optional<FocusSession> running = ownSession();
  if (course && !task) {
    const QString newId = course->id.value_or(QString());
    if (running && taskOfOtherCourse(running->taskId, newId)) task = IdName{};
    if (taskOfOtherCourse(planTaskId_, newId)) setPlanTask(std::nullopt);
  }

  if (lockInUse()) {
    const auto session = lockState_->session(true);
    if (!session) return done();
    // The lock core is given a course with each call, so a change of task alone repeats the
    // present one.
    const IdName pair = course ? *course : IdName{session->courseId, session->courseName};
    return Zuvezi::setCourse(pair.id, pair.name, task).then([this, alive = alive_](const Zuvezi::State& state) {
      if (!*alive) return done();
      setZuvezi(state);
      return pushPlan();
    });
  }

  if (!ownSession_) return done();
  const FocusSession s = *ownSession_;
  const bool courseChanges = course && course->id != s.courseId;
  const bool taskChanges = task && task->id != s.taskId;
  if (!courseChanges && !taskChanges) return done();

  const Moment now = focusNow();
  const Moment partFrom = s.partStart.value_or(s.start);
  // A course change takes its moment from splitPoint. A task change takes now, but not before the
  // part began, so a clock that was set back cannot give a part of negative length.
  const Moment split = courseChanges ? s.splitPoint(now) : std::max(now, partFrom);
  FocusChanges changes;
  changes.course = course;
  changes.task = task;
  // Once the undo window has passed, the time so far is recorded for the old course and task and a
  // new part begins: with a start at 10:00 and a split at 10:40, that is 10:00 to 10:40, and
  // partStart becomes 10:40. Inside the window nothing is recorded and the session simply takes
  // the new values. The window runs from the start of the session, not of the part.
  if (between(s.start, split) >= Duration(kUndoWindow)) {
    recordPart(s, partFrom, split);
    changes.partStart = split;
  }
  replaceOwn(s.copyWith(changes));
  return done();
}

// The session runs on without the task; only the link to it goes. If the task was also the planned
// one, pushPlan tells the lock core that the plan is cleared.
void AppStore::focusTaskDone(const Task& task) {
  if (const auto s = ownSession(); s && s->taskId == task.id) moveSession(std::nullopt, IdName{});
  if (planTaskId_ == task.id) {
    setPlanTask(std::nullopt);
    pushPlan();
  }
}

Future<Done> AppStore::courseEdited(const QString& courseId) {
  return pushPlan().then([this, alive = alive_, courseId](const Done&) -> Future<Done> {
    if (!*alive) return done();
    const auto s = ownSession();
    const auto c = courseOf(courseId);
    if (!s || !c || s->courseId != courseId || s->courseName == labelOf(*c)) return done();
    if (lockInUse()) {
      return Zuvezi::setCourse(courseId, labelOf(*c)).then([this, alive](const Zuvezi::State& state) {
        if (*alive) setZuvezi(state);
        return Done{};
      });
    }
    FocusChanges changes;
    changes.course = IdName{courseId, labelOf(*c)};
    replaceOwn(ownSession_->copyWith(changes));
    return done();
  });
}

// Gives a running session whose course is gone, or that has none, the default course. No part is
// split off, so the time since the last split goes along to the new course.
Future<Done> AppStore::healFocusCourse() {
  const auto s = ownSession();
  if (!s || courseOf(s->courseId)) return done();
  const auto fallback = defaultFocusCourse();
  if (!fallback) return done();
  if (lockInUse()) {
    return Zuvezi::setCourse(fallback->id, labelOf(*fallback)).then([this, alive = alive_](const Zuvezi::State& state) {
      if (*alive) setZuvezi(state);
      return Done{};
    });
  }
  FocusChanges changes;
  changes.course = IdName{fallback->id, labelOf(*fallback)};
  replaceOwn(ownSession_->copyWith(changes));
  return done();
}

// ---- stop ------------------------------------------------------------------

Future<StopResult> AppStore::stopFocus() {
  return waitForLockState().then([this, alive = alive_](const Done&) -> Future<StopResult> {
    if (!*alive || disposed_) return Future<StopResult>::ready(nothingStopped());
    // Outside tests, with neither a lock state nor an own session, the stop is still sent to the
    // lock core, which may have a session the store does not know of.
    const bool noState = !underTest() && !lockState_ && !ownSession_;
    if (!lockInUse() && !noState) {
      checkOwn();
      // The session may no longer be there after checkOwn(), so the field is looked at again
      // before it is read.
      if (!ownSession_) return Future<StopResult>::ready(nothingStopped());
      const FocusSession s = *ownSession_;
      if (between(s.start, focusNow()) >= Duration(kUndoWindow)) {
        StopResult r = endOwn();
        // A session that was taken over comes back as "uit" and leaves no note.
        if (r.outcome == QStringLiteral("gestopt")) {
          noteStopped(r.minutes, r.course ? courseLabel(s.courseId, s.courseName) : std::nullopt);
        }
        return Future<StopResult>::ready(r);
      }
      // Stopped within the undo window: nothing is recorded, and the note gets 0 minutes and no
      // course.
      endOwn(std::nullopt, false, false);
      noteStopped(0, std::nullopt);
      return Future<StopResult>::ready(nothingStopped("ongedaan"));
    }
    if (noState || lockState_->active) {
      if (lockState_) {
        // While only a tap may end the session, the stop is refused here with "slot" and the lock
        // core is not asked.
        if (const auto s = lockState_->session(true); s && s->tapOnlyAt(focusNow())) {
          return Future<StopResult>::ready(nothingStopped("slot"));
        }
      }
      return Zuvezi::stop().then([this, alive](const StopResult& r) {
        if (!*alive) return Future<StopResult>::ready(r);
        return refreshZuvezi().then([r](const Done&) { return r; });
      });
    }
    return Future<StopResult>::ready(nothingStopped());
  });
}

// Ends the own session at the given moment, or now. With keep set, the last part is recorded,
// unless the session was taken over; without it nothing is kept. The work is done on a copy,
// because ownSession_ is emptied before it is saved and the result still needs the old values.
StopResult AppStore::endOwn(std::optional<Moment> at, bool hold, bool keep) {
  if (!ownSession_) return nothingStopped();
  const FocusSession s = *ownSession_;
  if (keep && takenOver(s)) {
    dropOwn();
    return nothingStopped();
  }
  const Moment end = at.value_or(focusNow());
  if (keep) recordPart(s, s.partStart.value_or(s.start), end, hold);
  ownSession_.reset();
  lastPhase_.reset();
  saveOwn();
  signalNext();
  syncTicker();
  notifyFocus();
  pushPlan();
  if (!keep) return nothingStopped("ongedaan");
  StopResult r;
  // A session that was split names no course, as its time may belong to several.
  r.course = s.partStart ? std::nullopt : s.courseName;
  r.minutes = static_cast<int>(FocusSession::minutes(s.focusAt(end)));
  r.outcome = QStringLiteral("gestopt");
  return r;
}

void AppStore::dropOwn() {
  ownSession_.reset();
  lastPhase_.reset();
  saveOwn();
  signalNext();
  syncTicker();
  notifyFocus();
}

void AppStore::noteStopped(int minutes, std::optional<QString> course) {
  stoppedNote_ = StoppedNote{focusNow(), std::move(course), minutes};
  // An earlier timer is stopped first, or it would fire during the new note and set stopNoteTimer_
  // to 0 while the new timer runs.
  if (stopNoteTimer_) timers_.cancel(stopNoteTimer_);
  // Whoever shows the note learns that it is gone without a clock of its own.
  stopNoteTimer_ = timers_.start(kStopNoteFor, [this] {
    // The note itself stays in stoppedNote_; focusStopped() hides it by its age.
    stopNoteTimer_ = 0;
    notifyFocus();
  });
  notifyFocus();
}

void AppStore::clearFocusStopped() {
  if (!stoppedNote_) return;
  stoppedNote_.reset();
  if (stopNoteTimer_) timers_.cancel(stopNoteTimer_);
  stopNoteTimer_ = 0;
  notifyFocus();
}

// ---- lock-core only --------------------------------------------------------

Future<StopResult> AppStore::tapOutChosen() {
  if (!lockInUse()) return Future<StopResult>::ready(nothingStopped());
  if (lockState_->soft) return stopFocus();
  return Zuvezi::tapOutChosen().then([this, alive = alive_](const StopResult& r) {
    // The state is read again before the result is passed on, whereas the calls that answer with a
    // StartResult take the state from it.
    if (!*alive) return Future<StopResult>::ready(r);
    return refreshZuvezi().then([r](const Done&) { return r; });
  });
}

Future<QString> AppStore::breakFocus(int minutes) {
  if (!lockInUse()) return Future<QString>::ready(QStringLiteral("uit"));
  return Zuvezi::startBreak(minutes).then([this, alive = alive_](const StartResult& r) {
    if (*alive) setZuvezi(r.state);
    return r.outcome;
  });
}

Future<QString> AppStore::resumeFocus() {
  if (!lockInUse()) return Future<QString>::ready(QStringLiteral("uit"));
  return Zuvezi::resumeBreak().then([this, alive = alive_](const StartResult& r) {
    if (*alive) setZuvezi(r.state);
    return r.outcome;
  });
}

Future<QString> AppStore::lockFocus() {
  return waitForLockState().then([this, alive = alive_](const Done&) -> Future<QString> {
    // lockInUse() is asked only after the wait, as the lock state may not have been known before.
    if (!*alive || !lockInUse()) return Future<QString>::ready(QStringLiteral("uit"));
    return Zuvezi::lock().then([this, alive](const StartResult& r) {
      if (*alive) setZuvezi(r.state);
      return r.outcome;
    });
  });
}

Future<Done> AppStore::keepFocusing() {
  return Zuvezi::keepGoing().then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

Future<EmergencyResult> AppStore::emergencyStopFocus() {
  return Zuvezi::emergencyStop().then([this, alive = alive_](const EmergencyResult& r) {
    if (!*alive) return Future<EmergencyResult>::ready(r);
    // The time is noted only when something was stopped; the outcome "uit" leaves the earlier
    // entry as it is.
    if (r.stop.outcome != QStringLiteral("uit")) memory_.write("noodstop", Json(clock_.nowMillis()));
    return refreshZuvezi().then([r](const Done&) { return r; });
  });
}

Future<StopResult> AppStore::tableDone() {
  if (!lockInUse()) return Future<StopResult>::ready(nothingStopped());
  return Zuvezi::tableDone().then([this, alive = alive_](const StopResult& r) {
    if (!*alive) return Future<StopResult>::ready(r);
    return refreshZuvezi().then([r](const Done&) { return r; });
  });
}

Future<Done> AppStore::tableMore() {
  if (!lockInUse()) return done();
  return Zuvezi::tableMore().then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

Future<Done> AppStore::setRemovalBlock(bool on) {
  // While the tap settings are held the switch is not sent, and the caller gets a finished future.
  if (tapSettingsHeld()) return done();
  return Zuvezi::setRemovalBlock(on).then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

Future<Done> AppStore::setFocusFixed(bool fixed) {
  if (tapSettingsHeld()) return done();
  return Zuvezi::configure(std::nullopt, fixed).then([this, alive = alive_](const Zuvezi::State& state) {
    if (*alive) setZuvezi(state);
    return Done{};
  });
}

}  // namespace vamsu::app
