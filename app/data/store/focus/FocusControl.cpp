/*
 * Routes each focus request to the side that carries the session: the lock core when the lock is
 * in use, otherwise this app's own session, with a session on another device only mirrored.
 * startFocus and stopFocus wait for the lock state before they branch on it. Changes of either
 * session or of the lock state come together in sessionsChanged, which keeps the ticker running
 * while a session is shown and emits focusChanged; the ticker's seconds in turn drive the checks
 * for a lock end and the mirrored session. After dispose no change is emitted.
 */
#include "app/data/store/focus/FocusControl.h"

#include "app/core/RunModes.h"
#include "app/core/WaitList.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusLabels.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/focus/OwnSession.h"
#include "app/data/store/lockbridge/LockSide.h"
#include "app/l10n/AppLocalizations.h"

// Starting, moving and stopping a focus session on whichever side runs it,
// and the session as the screens see it.
namespace vamsu::app {

// Sources that can begin or end a session go through sessionsChanged, because the ticker has to
// follow them; a change of the lengths only needs the screens told. The references are kept, so
// the objects passed in must outlive this one.
FocusControl::FocusControl(StudyTables& study, LockSide& lock, FocusChoice& choice, FocusLengths& lengths,
                           FocusTicker& ticker, OwnSession& own, MirrorSession& mirror, Clock& clock,
                           TimerSource& timers)
    : study_(study),
      lock_(lock),
      choice_(choice),
      lengths_(lengths),
      ticker_(ticker),
      own_(own),
      mirror_(mirror),
      clock_(clock),
      timers_(timers) {
  // The sessions, the lock state and the lengths are part of what the focus
  // side shows; the ticker runs while a session is shown.
  connect(&own_, &OwnSession::changed, this, &FocusControl::sessionsChanged);
  connect(&mirror_, &MirrorSession::changed, this, &FocusControl::sessionsChanged);
  lock_.followChanges(this, [this] { sessionsChanged(); });
  connect(&lengths_, &FocusLengths::lengthsChanged, this, &FocusControl::notifyFocus);
  // The work after a refresh is handed to the refresh's own wait list, so it is part of what is
  // waited for there.
  lock_.followRefreshes(this, [this](bool stateRead, WaitList& waits) { waits.add(afterRefresh(stateRead)); });
  // After this device's session's check, in this order.
  connect(&ticker_, &FocusTicker::secondPassed, this, [this] {
    if (disposed_) return;
    checkLockEnd();
    mirror_.check();
  });
}

FocusControl::~FocusControl() { dispose(); }

void FocusControl::notifyFocus() {
  if (!disposed_) emit focusChanged();
}

// The ticker is set before the listeners hear of the change. After dispose the condition is false,
// so a late change stops the ticker and emits nothing.
void FocusControl::sessionsChanged() {
  ticker_.sync(!disposed_ && focusSession().has_value());
  notifyFocus();
}

Moment FocusControl::focusNow() const { return momentOfMicros(clock_.nowMicros()); }

// An id that matches no course gives an empty pair, not the id with a missing name.
IdName FocusControl::coursePair(const std::optional<QString>& id) const {
  if (const auto c = choice_.courseOf(id)) return IdName{c->id, sessionCourseLabel(*c)};
  return IdName{};
}

// The course's present label wins over the stored one, which remains for a course that is no
// longer in the list.
std::optional<QString> FocusControl::courseLabel(const std::optional<QString>& courseId,
                                                 const std::optional<QString>& stored) const {
  if (const auto c = choice_.courseOf(courseId)) return sessionCourseLabel(*c);
  return stored;
}

// ---- getters ---------------------------------------------------------------

std::optional<FocusSession> FocusControl::ownSession() const { return own_.ownSession(); }

std::optional<FocusSession> FocusControl::mirroredSession() const { return mirror_.session(); }

const std::optional<FocusSession>& FocusControl::appOnlySession() const { return own_.appOnlySession(); }

std::optional<FocusSession> FocusControl::focusSession() const { return own_.focusSession(); }

bool FocusControl::capped() const { return own_.capped(); }

bool FocusControl::tapSettingsHeld() const { return own_.tapSettingsHeld(); }

std::optional<Moment> FocusControl::ownFocusBeat() const { return own_.ownFocusBeat(); }

// An own session takes precedence: with both present, the session does not count as running
// elsewhere.
bool FocusControl::zuveziElsewhere() const { return !ownSession() && mirror_.session().has_value(); }

bool FocusControl::focusCanStart() const { return !zuveziElsewhere() || lock_.lockInUse(); }

std::optional<FocusView> FocusControl::focusView() const {
  if (const auto s = focusSession()) return s->viewAt(focusNow());
  return std::nullopt;
}

// While a session is shown, its own course is the answer even when that is none; the default
// course is used only without a session.
std::optional<Course> FocusControl::focusCourse() const {
  if (const auto s = focusSession()) return choice_.courseOf(s->courseId);
  return choice_.defaultFocusCourse();
}

// The name stored in the session is the fallback; a task still in the list gives its present
// title, so a renamed task shows its new name.
std::optional<QString> FocusControl::taskTitle(const FocusSession& session) const {
  std::optional<QString> task = session.taskName;
  if (session.taskId) {
    const StoreList<Task> tasks = study_.tasks();
    for (const Task& t : *tasks) {
      if (t.id == *session.taskId) task = t.title;
    }
  }
  return task;
}

std::optional<FocusControl::StoppedNote> FocusControl::focusStopped() const {
  // The age of the note decides, not the timer. The comparison is strict, so at exactly
  // kStopNoteFor the note is already gone, which is when the timer tells the listeners.
  if (stoppedNote_ && between(stoppedNote_->at, focusNow()) < Duration(kStopNoteFor)) return stoppedNote_;
  return std::nullopt;
}

// With no session and no lock state read yet, the answer is true outside tests: an unknown state
// counts as in focus. A known state counts when it is active, locked or holds a routine lock.
bool FocusControl::inFocus() const {
  if (ownSession() || mirror_.session()) return true;
  if (underTest()) return false;
  if (const auto& state = lock_.lockState()) return state->active || state->locked || state->routineLock.has_value();
  return true;
}

std::optional<QString> FocusControl::focusTaskId() const {
  if (const auto s = ownSession()) return s->taskId;
  return std::nullopt;
}

// A task id settles the question alone and the course is then not looked at. With neither id given
// the answer is false, even during a session.
bool FocusControl::focusFor(const std::optional<QString>& courseId, const std::optional<QString>& taskId) const {
  const auto s = focusSession();
  if (!s) return false;
  if (taskId) return s->taskId == taskId;
  if (courseId) return s->courseId == courseId;
  return false;
}

// ---- the other device ------------------------------------------------------

std::optional<QString> FocusControl::otherDevice() const {
  // A mirrored session names the device first; the lock state's followDevice is asked only when
  // there is none.
  if (const auto& mirrored = mirror_.session()) return mirrored->device;
  if (lock_.lockState() && lock_.lockState()->followDevice) return lock_.lockState()->followDevice;
  return std::nullopt;
}

// A "mac" session seen here runs on another computer; the stored value
// stays "mac", only the word shown is the computer's.
QString FocusControl::refusalText(const QString& device) const {
  QString word;
  if (device == QStringLiteral("mac")) {
    word = tr4("computer", "computer", "ordinateur", "Computer");
  } else if (device == QStringLiteral("ipad")) {
    word = QStringLiteral("iPad");
  } else {
    // Any value other than "mac" and "ipad" reads as iPhone.
    word = QStringLiteral("iPhone");
  }
  return tr4("Je bent ingetikt op je %1. Uittikken kan daar, of hier in TIRLU met je tikpunt.",
             "You’re touched in on your %1. Touch out there, or here in TIRLU with your touchpoint.",
             "Vous êtes badgé sur votre %1. Badgez pour sortir là-bas, ou ici dans TIRLU avec votre balise.",
             "Du bist auf deinem %1 angetippt. Tippe dort wieder an, oder hier in TIRLU mit deinem Tipp-Punkt.")
      .arg(word);
}

// ---- start -----------------------------------------------------------------

Future<Done> FocusControl::startFocus(std::optional<QString> courseId, std::optional<Task> task, bool appTap) {
  return lock_.stateKnown().then(this, [this, courseId, task, appTap](const Done&) -> Future<Done> {
    if (disposed_) return done();
    // A task brings its own course, so the courseId argument is ignored when a task is given, even
    // if that task has no course.
    const std::optional<QString> wantedId = task ? task->courseId : courseId;
    std::optional<IdName> wantedCourse;
    // An unknown id still sets wantedCourse, to an empty pair, so the default course below does
    // not take its place.
    if (wantedId) wantedCourse = coursePair(wantedId);
    std::optional<IdName> wantedTask;
    if (task) wantedTask = IdName{task->id, task->title};

    // A start during an own session is a move of that session. Without a course or task there is
    // nothing to move to, and the running session stays as it is.
    if (ownSession()) {
      if (!wantedCourse && !wantedTask) return done();
      if (wantedCourse && wantedCourse->id) choice_.choose(wantedCourse->id);
      if (task) choice_.setPlanTask(task);
      notifyFocus();
      return own_.move(wantedCourse, wantedTask);
    }

    // This comes before any choice is stored, so a refused start leaves the kept course and task
    // untouched.
    if (const auto other = otherDevice()) {
      study_.setError(refusalText(*other));
      return done();
    }

    if (!wantedCourse) {
      const auto fallback = choice_.defaultFocusCourse();
      wantedCourse = fallback ? IdName{fallback->id, sessionCourseLabel(*fallback)} : IdName{};
    }
    // Starting without a task clears the planned one. choose is skipped without a course, since it
    // would erase the kept choice; startChosen still records that this start, at this moment, was
    // made with none.
    choice_.setPlanTask(task);
    if (wantedCourse->id) choice_.choose(wantedCourse->id);
    choice_.startChosen(focusNow(), wantedCourse->id);

    // This branch reads the lock state without a check, so it relies on lockInUse being true only
    // when there is a state.
    if (lock_.lockInUse()) {
      notifyFocus();
      const bool soft = appTap && lock_.lockState()->appTapOn();
      return Zuvezi::start(*wantedCourse, lock_.lockState()->locksFromApp(), soft, wantedTask.value_or(IdName{}))
          .then(this, [this](const StartResult& result) -> Future<Done> {
            // The new state is stored before the plan goes out, so whoever reacts to it already
            // sees the started session.
            lock_.setZuvezi(result.state);
            return pushPlan();
          });
    }

    own_.begin(*wantedCourse, wantedTask, lengths_.blockMinutes());
    return done();
  });
}

// ---- stop ------------------------------------------------------------------

Future<StopResult> FocusControl::stopFocus() {
  return lock_.stateKnown().then(this, [this](const Done&) -> Future<StopResult> {
    if (disposed_) return Future<StopResult>::ready(nothingStopped());
    const std::optional<FocusSession>& appOnly = own_.appOnlySession();
    // With neither a lock state nor an app-only session, the lock core may still run something
    // unseen here, so the stop is sent to it all the same. Under test this is left out.
    const bool noState = !underTest() && !lock_.lockState() && !appOnly;
    if (!lock_.lockInUse() && !noState) {
      // The check may end the session itself. appOnly is a reference into own_, so the next line
      // sees the outcome.
      own_.checkOwn();
      if (!appOnly) return Future<StopResult>::ready(nothingStopped());
      // Copied, because the course is still needed for the note after endOwn has ended the
      // session.
      const FocusSession s = *appOnly;
      // From kUndoWindow on the session is ended as a real one; before that it is undone, with a
      // note of 0 minutes without a course and the outcome "ongedaan". A session exactly as old as
      // the window is no longer undone.
      if (between(s.start, focusNow()) >= Duration(OwnSession::kUndoWindow)) {
        StopResult r = own_.endOwn();
        if (r.outcome == QStringLiteral("gestopt")) {
          noteStopped(r.minutes, r.course ? courseLabel(s.courseId, s.courseName) : std::nullopt);
        }
        return Future<StopResult>::ready(r);
      }
      own_.endOwn(std::nullopt, false, false);
      noteStopped(0, std::nullopt);
      return Future<StopResult>::ready(nothingStopped("ongedaan"));
    }
    if (noState || lock_.lockState()->active) {
      if (lock_.lockState()) {
        // A session that only a tap may end now is refused with "slot", and no stop is sent to the
        // lock core.
        if (const auto s = lock_.lockState()->session(true); s && s->tapOnlyAt(focusNow())) {
          return Future<StopResult>::ready(nothingStopped("slot"));
        }
      }
      // The result is passed on only after the refresh, so the caller reads the lock state as it
      // is after the stop.
      return Zuvezi::stop().then(this, [this](const StopResult& r) {
        return lock_.refreshZuvezi().then([r](const Done&) { return r; });
      });
    }
    return Future<StopResult>::ready(nothingStopped());
  });
}

void FocusControl::noteStopped(int minutes, std::optional<QString> course) {
  stoppedNote_ = StoppedNote{focusNow(), std::move(course), minutes};
  // A timer left from an earlier note would fire during this one and reset the id, after which the
  // newer timer could no longer be cancelled. An id of 0 means that none runs.
  if (stopNoteTimer_) timers_.cancel(stopNoteTimer_);
  // Whoever shows the note learns that it is gone without a clock of its own.
  stopNoteTimer_ = timers_.start(kStopNoteFor, [this] {
    stopNoteTimer_ = 0;
    notifyFocus();
  });
  notifyFocus();
}

void FocusControl::clearFocusStopped() {
  if (!stoppedNote_) return;
  stoppedNote_.reset();
  if (stopNoteTimer_) timers_.cancel(stopNoteTimer_);
  stopNoteTimer_ = 0;
  notifyFocus();
}

// ---- choosing the course ------------------------------------------------------

std::optional<QString> FocusControl::focusShownCourseId() const {
  // A switch that was asked for goes before the session's course, so the pick shows while the
  // session still has the old one.
  if (const auto asked = focusSwitch()) return asked->id;
  if (const auto s = focusSession()) return s->courseId;
  return std::nullopt;
}

Future<Done> FocusControl::setFocusCourse(const QString& courseId) {
  const auto c = choice_.courseOf(courseId);
  if (!c) return done();
  choice_.choose(courseId);
  notifyFocus();
  // Without an own session the choice only matters to the plan; with one, the session itself is
  // moved.
  if (!ownSession()) return pushPlan();
  return own_.move(IdName{c->id, sessionCourseLabel(*c)}, std::nullopt);
}

Future<Done> FocusControl::setFocus(bool clear, const std::optional<QString>& courseId) {
  // An emptied choice names no course, and only an existing course is
  // taken, so it changes nothing.
  if (clear || !courseId) return done();
  return setFocusCourse(*courseId);
}

Future<Done> FocusControl::chooseFocusCourse(const QString& courseId) {
  if (!choice_.courseOf(courseId)) return done();
  // With only a mirrored session the course is asked of that session, and this device's own choice
  // and plan stay as they are.
  if (ownSession() || !mirror_.session()) return setFocusCourse(courseId);
  mirror_.askSwitch(courseId);
  return done();
}

// ---- what the study side asks ---------------------------------------------------

void FocusControl::focusTaskDone(const Task& task) { own_.taskDone(task); }

Future<Done> FocusControl::courseEdited(const QString& courseId) {
  // The plan goes first with the course's new label, then the running session is relabelled.
  return pushPlan().then(this, [this, courseId](const Done&) { return own_.relabel(courseId); });
}

Future<Done> FocusControl::pushPlan() { return choice_.pushPlan(); }

void FocusControl::settleOldChoice() { choice_.settleOldChoice(); }

// ---- the lock state --------------------------------------------------------------

Future<Done> FocusControl::afterRefresh(bool stateRead) {
  // The order matters: the activities are kept up and the own session healed before the plan is
  // pushed, and the lock core's sessions are read last. They are passed on only when the study
  // tables are ready.
  if (stateRead) lengths_.lockStateRead();
  // The study upkeep, with the part that concerns a running session.
  return study_.keepActivities()
      .settled()
      .then(this, [this](const Done&) { return own_.heal().settled(); })
      .then(this, [this](const Done&) { return pushPlan().settled(); })
      .then(this, [this](const Done&) -> Future<Done> {
        if (!study_.studyReady()) return done();
        return Zuvezi::sessions().then(this, [this](const std::vector<ZuveziSession>& sessions) -> Future<Done> {
          lengths_.lockSessionsRead(sessions);
          return ticker_.storeLockSessions(sessions);
        });
      });
}

// The ticker asks this each second. Once a release or stop moment has passed, the lock state held
// here is out of date and is read again; lockEndSeen_ keeps the moment last acted on, so the next
// tick does not ask again for that same moment.
void FocusControl::checkLockEnd() {
  const std::optional<ZuveziState>& state = lock_.lockState();
  if (!state || !state->active) return;
  const Moment now = focusNow();
  // The list holds copies of both moments, so the loop does not depend on the state that a refresh
  // may replace.
  for (const auto& moment : {state->releaseAt, state->stopAt}) {
    if (moment && *moment <= now && moment != lockEndSeen_) {
      lockEndSeen_ = moment;
      lock_.refreshZuvezi();
    }
  }
}

// ---- what the live-focus sync reads and asks ----------------------------------

std::optional<LiveFocusSync::Focus::Choice> FocusControl::todaysChoice() const {
  const auto chosen = choice_.ownChoice();
  if (!chosen) return std::nullopt;
  Choice out{chosen->at, chosen->courseId, std::nullopt};
  if (const auto course = choice_.courseOf(chosen->courseId)) out.courseName = sessionCourseLabel(*course);
  return out;
}

std::optional<SwitchRequest> FocusControl::switchAsked() const {
  const auto asked = focusSwitch();
  if (!asked) return std::nullopt;
  // An empty id in the request stands for no course and is passed on as none.
  return SwitchRequest{asked->at, asked->id.isEmpty() ? std::nullopt : std::optional<QString>(asked->id),
                       asked->session};
}

bool FocusControl::hasCourse(const QString& courseId) const { return choice_.courseOf(courseId).has_value(); }

QMetaObject::Connection FocusControl::followFocus(QObject* receiver, std::function<void()> changed) {
  return connect(this, &FocusControl::focusChanged, receiver, std::move(changed));
}

// ---- the load ---------------------------------------------------------------------

// After every load: the saved session once, then the lock state and the
// rows that wait.
void FocusControl::afterLoad() {
  if (disposed_) return;
  own_.recall();
  // The saved session is recalled even when the load failed, but the lock state and the waiting
  // blocks need loaded tables.
  if (study_.loaded() && !study_.loadError()) {
    lock_.refreshZuvezi();
    ticker_.saveWaitingBlocks();
  }
}

void FocusControl::dispose() {
  // The timer's callback holds this object, so it must not fire afterwards. A second call, as from
  // the destructor, finds the id at 0 and changes nothing.
  if (stopNoteTimer_) timers_.cancel(stopNoteTimer_);
  stopNoteTimer_ = 0;
  disposed_ = true;
}

}  // namespace vamsu::app
