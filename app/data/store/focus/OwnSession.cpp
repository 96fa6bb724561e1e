/*
 * Runs the app-only session from `begin` to `endOwn` and moves whichever session this device has.
 * The ticker's `secondPassed` drives `checkOwn`, which ends the session after an absence or at the
 * cap and signals a change of phase. Each change of the app-only session goes through `save`, so
 * the stored copy follows the one in memory. While the lock is in use, moves go to the lock core
 * instead, and the state it answers is handed to `LockSide`. Ending or splitting a session passes
 * the elapsed part to the ticker as study time.
 */
#include "app/data/store/focus/OwnSession.h"

#include <QRandomGenerator>

#include <algorithm>

#include "app/data/focusmodel/FocusRules.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/BlockSignal.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusLabels.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/focus/MirrorSession.h"
#include "app/data/store/lockbridge/LockSide.h"

// This device's session: the app-only one's life, and moving it (or the
// lock core's) to another course or task.
namespace vamsu::app {

OwnSession::OwnSession(const StudyTables& study, LockSide& lock, FocusChoice& choice, FocusTicker& ticker,
                       const MirrorSession& mirror, Clock& clock, TimerSource& timers)
    : study_(study),
      lock_(lock),
      choice_(choice),
      ticker_(ticker),
      mirror_(mirror),
      clock_(clock),
      timers_(timers) {
  // First of what each second checks.
  connect(&ticker_, &FocusTicker::secondPassed, this, &OwnSession::checkOwn);
}

OwnSession::~OwnSession() { dispose(); }

void OwnSession::dispose() {
  // The callback holds `this`, so the timer must not outlive the object.
  if (cappedTimer_) timers_.cancel(cappedTimer_);
  cappedTimer_ = 0;
  disposed_ = true;
}

void OwnSession::tell() {
  if (!disposed_) emit changed();
}

Moment OwnSession::now() const { return momentOfMicros(clock_.nowMicros()); }

// ---- the sessions here -------------------------------------------------------

std::optional<FocusSession> OwnSession::ownSession() const {
  if (lock_.lockInUse()) return lock_.lockState()->session(true);
  return appOnly_;
}

std::optional<FocusSession> OwnSession::mirroredSession() const { return mirror_.session(); }

std::optional<FocusSession> OwnSession::focusSession() const {
  if (auto own = ownSession()) return own;
  return mirror_.session();
}

bool OwnSession::tapSettingsHeld() const {
  if (lock_.lockState() && lock_.lockState()->routineLock) return true;
  const auto s = focusSession();
  return s && s->mine && s->heldAt(now());
}

bool OwnSession::awayLimitApplies() const { return lock_.device() == QStringLiteral("mac") && !lock_.lockInUse(); }

std::optional<Moment> OwnSession::ownFocusBeat() const {
  if (appOnly_ && awayLimitApplies()) return ticker_.beat();
  return std::nullopt;
}

bool OwnSession::takenOver(const FocusSession& session) const {
  for (const StudySession& row : *study_.studySessions()) {
    // A row without a source proves nothing about another device and is passed over.
    if (row.sessionId == session.id && row.source && *row.source != session.device) return true;
  }
  return false;
}

// ---- the app-only session ------------------------------------------------------

void OwnSession::save() { ticker_.keep(appOnly_); }

void OwnSession::begin(const IdName& course, const std::optional<IdName>& task, int blockMinutes) {
  const Moment at = now();
  FocusSession s;
  s.device = lock_.device();
  // The id joins the device, the start in microseconds and a random number, so two sessions begun
  // at the same microsecond are still very unlikely to share one.
  s.id = s.device + QLatin1Char('-') + QString::number(static_cast<qulonglong>(microsOf(at)), 36) +
         QLatin1Char('-') + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
  s.start = at;
  // Zero or less means no blocks; other lengths are held to the range, so 5 becomes 15 and 1000
  // becomes 780.
  s.block = blockMinutes > 0 ? std::clamp(blockMinutes, 15, 780) : 0;
  s.pause = focusPauseFor(s.block);
  s.mine = true;
  s.source = QStringLiteral("app");
  s.courseId = course.id;
  s.courseName = course.name;
  if (task) {
    s.taskId = task->id;
    s.taskName = task->name;
  }
  s.fixed = true;
  // With no earlier phase, the first check only notes the current one and gives no signal.
  lastPhase_.reset();
  capped_ = false;
  if (cappedTimer_) timers_.cancel(cappedTimer_);
  cappedTimer_ = 0;
  appOnly_ = s;
  save();
  checkOwn();
  tell();
}

void OwnSession::replace(FocusSession session) {
  appOnly_ = std::move(session);
  save();
  tell();
}

StopResult OwnSession::endOwn(std::optional<Moment> at, bool hold, bool keep) {
  if (!appOnly_) return nothingStopped();
  // A copy, because `dropOwn` empties `appOnly_` while the result below still needs the session.
  const FocusSession s = *appOnly_;
  if (keep && takenOver(s)) {
    dropOwn();
    return nothingStopped();
  }
  const Moment end = at.value_or(now());
  if (keep) ticker_.recordPart(s, s.partStart.value_or(s.start), end, hold);
  dropOwn();
  choice_.pushPlan();
  if (!keep) return nothingStopped("ongedaan");
  StopResult r;
  // `partStart` is set once a move has cut the session; one course name would then not fit the
  // whole.
  r.course = s.partStart ? std::nullopt : s.courseName;
  r.minutes = static_cast<int>(FocusSession::minutes(s.focusAt(end)));
  r.outcome = QStringLiteral("gestopt");
  return r;
}

void OwnSession::dropOwn() {
  appOnly_.reset();
  lastPhase_.reset();
  // Saving the empty session also makes the ticker forget its heartbeat, so the next session does
  // not inherit an old one.
  save();
  tell();
}

void OwnSession::checkOwn() {
  if (!appOnly_ || disposed_) return;
  const FocusSession s = *appOnly_;
  const Moment at = now();
  if (awayLimitApplies()) {
    // Asked before the cap: after a long absence the session ends where it was last seen, even if
    // the cap has passed since, and its rows are held back.
    if (const auto end = ticker_.awayEnd(s, at)) {
      endOwn(*end, true);
      return;
    }
  }
  const Moment cap = s.capStop();
  if (at < cap) {
    const FocusPhase phase = s.phaseAt(at);
    const std::pair<std::int64_t, bool> current{phase.index, phase.isFocus};
    const auto previous = lastPhase_;
    lastPhase_ = current;
    if (previous && *previous != current) {
      // The executable sounds the end of a block when it is told ("klaar").
      BlockSignal::finished();
      tell();
    }
    return;
  }
  if (takenOver(s)) {
    dropOwn();
    return;
  }
  // Ends at the cap itself, not at this check, so a late tick adds no study time.
  endOwn(cap);
  capped_ = true;
  if (cappedTimer_) timers_.cancel(cappedTimer_);
  cappedTimer_ = timers_.start(kCappedFor, [this] {
    cappedTimer_ = 0;
    capped_ = false;
    tell();
  });
  BlockSignal::finished();
}

void OwnSession::recall() {
  if (recalled_ || disposed_) return;
  recalled_ = true;
  const std::optional<FocusTicker::Saved> saved = ticker_.saved();
  // Another device carries this session on, so it goes without a record here.
  if (saved && takenOver(saved->session)) {
    ticker_.forgetSaved();
  } else if (saved && !appOnly_) {
    appOnly_ = saved->session;
    // The heartbeat must be back before the check; otherwise `awayEnd` would take now as the first
    // beat and miss the time the app was not running.
    ticker_.resume(*saved);
    checkOwn();
  }
  tell();
}

// ---- moving ------------------------------------------------------------------------

bool OwnSession::taskOfOtherCourse(const std::optional<QString>& taskId, const QString& courseId) const {
  if (!taskId) return false;
  for (const Task& t : *study_.tasks()) {
    // A task without a course fits every course, and one that is not loaded counts as fitting too.
    if (t.id == *taskId) return t.courseId && *t.courseId != courseId;
  }
  return false;
}

Future<Done> OwnSession::move(std::optional<IdName> course, std::optional<IdName> task) {
  const std::optional<FocusSession> running = ownSession();
  if (course && !task) {
    const QString newId = course->id.value_or(QString());
    // An empty `IdName` takes the task off, whereas no value leaves it as it is.
    if (running && taskOfOtherCourse(running->taskId, newId)) task = IdName{};
    if (taskOfOtherCourse(choice_.planTaskId(), newId)) choice_.setPlanTask(std::nullopt);
  }

  if (lock_.lockInUse()) {
    const auto session = lock_.lockState()->session(true);
    if (!session) return done();
    // A move of the task alone still has to name a course, so the current one is sent again.
    const IdName pair = course ? *course : IdName{session->courseId, session->courseName};
    return Zuvezi::setCourse(pair.id, pair.name, task).then(this, [this](const Zuvezi::State& state) {
      lock_.setZuvezi(state);
      return choice_.pushPlan();
    });
  }

  if (!appOnly_) return done();
  const FocusSession s = *appOnly_;
  const bool courseChanges = course && course->id != s.courseId;
  const bool taskChanges = task && task->id != s.taskId;
  if (!courseChanges && !taskChanges) return done();

  const Moment at = now();
  const Moment partFrom = s.partStart.value_or(s.start);
  // A task change splits now, but never before the part began, should the clock have been set
  // back.
  const Moment split = courseChanges ? s.splitPoint(at) : std::max(at, partFrom);
  FocusChanges changes;
  changes.course = course;
  changes.task = task;
  // Measured from the start of the session, not of the part. For a session begun at 10:00:00, a
  // task change at 10:00:59 relabels it without a split; at 10:01:00 the part so far is recorded
  // and a new one starts.
  if (between(s.start, split) >= Duration(kUndoWindow)) {
    ticker_.recordPart(s, partFrom, split);
    changes.partStart = split;
  }
  replace(s.copyWith(changes));
  return done();
}

Future<Done> OwnSession::moveLockSession(const IdName& course) {
  return Zuvezi::setCourse(course.id, course.name).then(this, [this](const Zuvezi::State& state) {
    lock_.setZuvezi(state);
    return Done{};
  });
}

Future<Done> OwnSession::relabel(const QString& courseId) {
  const auto s = ownSession();
  const auto c = choice_.courseOf(courseId);
  if (!s || !c || s->courseId != courseId || s->courseName == sessionCourseLabel(*c)) return done();
  const IdName pair{courseId, sessionCourseLabel(*c)};
  if (lock_.lockInUse()) return moveLockSession(pair);
  FocusChanges changes;
  changes.course = pair;
  // `appOnly_` is set here: `ownSession` gave a session and the lock is not in use.
  replace(appOnly_->copyWith(changes));
  return done();
}

Future<Done> OwnSession::heal() {
  const auto s = ownSession();
  if (!s || choice_.courseOf(s->courseId)) return done();
  const auto fallback = choice_.defaultFocusCourse();
  if (!fallback) return done();
  const IdName pair{fallback->id, sessionCourseLabel(*fallback)};
  if (lock_.lockInUse()) return moveLockSession(pair);
  // Unlike `move`, this records nothing and starts no new part, so the current part passes whole
  // to the default course.
  FocusChanges changes;
  changes.course = pair;
  replace(appOnly_->copyWith(changes));
  return done();
}

void OwnSession::taskDone(const Task& task) {
  if (const auto s = ownSession(); s && s->taskId == task.id) move(std::nullopt, IdName{});
  if (choice_.planTaskId() == task.id) {
    choice_.setPlanTask(std::nullopt);
    // For an app-only session `move` does not push the plan, so it is pushed here.
    choice_.pushPlan();
  }
}

}  // namespace vamsu::app
