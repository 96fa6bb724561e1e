#include "app/data/store/focus/FocusControl.h"

#include <QRandomGenerator>

#include <algorithm>

#include "app/core/RunModes.h"
#include "app/data/focusmodel/FocusRules.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/BlockSignal.h"
#include "app/l10n/AppLocalizations.h"

// Starting, moving and stopping a focus session, on whichever side runs it;
// the session shown from another device; what each second checks.
namespace vamsu::app {
namespace {

QString labelOf(const Course& course) {
  return course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
}

// A course switch asked for another device's session is shown this long.
constexpr std::chrono::seconds kSwitchFor{120};

StopResult nothingStopped(const char* outcome = "uit") {
  StopResult r;
  r.outcome = QString::fromLatin1(outcome);
  return r;
}

}  // namespace

FocusControl::FocusControl(StudyTables& study, const StudyFigures& figures, LockBridge& lock, FocusChoice& choice,
                           FocusTicker& ticker, Clock& clock, TimerSource& timers)
    : study_(study),
      figures_(figures),
      lock_(lock),
      choice_(choice),
      ticker_(ticker),
      clock_(clock),
      timers_(timers) {
  // The lock state and the choice are part of what the focus side shows.
  connect(&lock_, &LockBridge::lockChanged, this, &FocusControl::notifyFocus);
  connect(&choice_, &FocusChoice::choiceChanged, this, &FocusControl::notifyFocus);
}

FocusControl::~FocusControl() { dispose(); }

void FocusControl::notifyFocus() {
  if (!disposed_) emit focusChanged();
}

Moment FocusControl::focusNow() const { return momentOfMicros(clock_.nowMicros()); }

IdName FocusControl::coursePair(const std::optional<QString>& id) const {
  if (const auto c = choice_.courseOf(id)) return IdName{c->id, labelOf(*c)};
  return IdName{};
}

std::optional<QString> FocusControl::courseLabel(const std::optional<QString>& courseId,
                                             const std::optional<QString>& stored) const {
  if (const auto c = choice_.courseOf(courseId)) return labelOf(*c);
  return stored;
}

// ---- getters ---------------------------------------------------------------

std::optional<FocusSession> FocusControl::ownSession() const {
  if (lock_.lockInUse()) return lock_.lockState()->session(true);
  return ownSession_;
}

std::optional<FocusSession> FocusControl::focusSession() const {
  if (auto own = ownSession()) return own;
  return mirrorSession_;
}

bool FocusControl::zuveziElsewhere() const { return !ownSession() && mirrorSession_.has_value(); }

bool FocusControl::focusCanStart() const { return !zuveziElsewhere() || lock_.lockInUse(); }

std::optional<FocusView> FocusControl::focusView() const {
  if (const auto s = focusSession()) return s->viewAt(focusNow());
  return std::nullopt;
}

std::optional<Course> FocusControl::focusCourse() const {
  if (const auto s = focusSession()) return choice_.courseOf(s->courseId);
  return choice_.defaultFocusCourse();
}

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
  if (stoppedNote_ && between(stoppedNote_->at, focusNow()) < Duration(kStopNoteFor)) return stoppedNote_;
  return std::nullopt;
}

bool FocusControl::inFocus() const {
  if (ownSession() || mirrorSession_) return true;
  if (underTest()) return false;
  if (lock_.lockState()) return lock_.lockState()->active || lock_.lockState()->locked || lock_.lockState()->routineLock.has_value();
  return true;
}

std::optional<QString> FocusControl::focusTaskId() const {
  if (const auto s = ownSession()) return s->taskId;
  return std::nullopt;
}

// ---- the other device ------------------------------------------------------

std::optional<QString> FocusControl::otherDevice() const {
  if (mirrorSession_) return mirrorSession_->device;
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
    const std::optional<QString> wantedId = task ? task->courseId : courseId;
    std::optional<IdName> wantedCourse;
    if (wantedId) wantedCourse = coursePair(wantedId);
    std::optional<IdName> wantedTask;
    if (task) wantedTask = IdName{task->id, task->title};

    if (ownSession()) {
      if (!wantedCourse && !wantedTask) return done();
      if (wantedCourse && wantedCourse->id) choice_.choose(wantedCourse->id);
      if (task) choice_.setPlanTask(task);
      notifyFocus();
      return moveSession(wantedCourse, wantedTask);
    }

    if (const auto other = otherDevice()) {
      study_.setError(refusalText(*other));
      return done();
    }

    if (!wantedCourse) {
      const auto fallback = choice_.defaultFocusCourse();
      wantedCourse = fallback ? IdName{fallback->id, labelOf(*fallback)} : IdName{};
    }
    choice_.setPlanTask(task);
    if (wantedCourse->id) choice_.choose(wantedCourse->id);
    choice_.startChosen(focusNow(), wantedCourse->id);

    if (lock_.lockInUse()) {
      notifyFocus();
      const bool soft = appTap && lock_.lockState()->appTapOn();
      return Zuvezi::start(*wantedCourse, lock_.lockState()->locksFromApp(), soft, wantedTask.value_or(IdName{}))
          .then(this, [this](const StartResult& result) -> Future<Done> {
            adopt(result.state);
            return pushPlan();
          });
    }

    const Moment now = focusNow();
    FocusSession s;
    s.device = lock_.device();
    s.id = s.device + QLatin1Char('-') + QString::number(static_cast<qulonglong>(microsOf(now)), 36) +
           QLatin1Char('-') + QString::number(QRandomGenerator::global()->bounded(1u << 30), 36);
    s.start = now;
    s.block = choice_.blockMinutes() > 0 ? std::clamp(choice_.blockMinutes(), 15, 780) : 0;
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
    lastPhase_.reset();
    capped_ = false;
    if (cappedTimer_) timers_.cancel(cappedTimer_);
    cappedTimer_ = 0;
    ownSession_ = s;
    saveOwn();
    checkOwn();
    signalNext();
    ticker_.sync();
    notifyFocus();
    return done();
  });
}

// ---- moving ----------------------------------------------------------------

bool FocusControl::taskOfOtherCourse(const std::optional<QString>& taskId, const QString& courseId) const {
  if (!taskId) return false;
  for (const Task& t : *study_.tasks()) {
    if (t.id == *taskId) return t.courseId && *t.courseId != courseId;
  }
  return false;
}

void FocusControl::replaceOwn(FocusSession session) {
  ownSession_ = std::move(session);
  saveOwn();
  signalNext();
  notifyFocus();
}

Future<Done> FocusControl::moveSession(std::optional<IdName> course, std::optional<IdName> task) {
  const std::optional<FocusSession> running = ownSession();
  if (course && !task) {
    const QString newId = course->id.value_or(QString());
    if (running && taskOfOtherCourse(running->taskId, newId)) task = IdName{};
    if (taskOfOtherCourse(choice_.planTaskId(), newId)) choice_.setPlanTask(std::nullopt);
  }

  if (lock_.lockInUse()) {
    const auto session = lock_.lockState()->session(true);
    if (!session) return done();
    const IdName pair = course ? *course : IdName{session->courseId, session->courseName};
    return Zuvezi::setCourse(pair.id, pair.name, task).then(this, [this](const Zuvezi::State& state) {
      adopt(state);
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
  const Moment split = courseChanges ? s.splitPoint(now) : std::max(now, partFrom);
  FocusChanges changes;
  changes.course = course;
  changes.task = task;
  if (between(s.start, split) >= Duration(kUndoWindow)) {
    ticker_.recordPart(s, partFrom, split);
    changes.partStart = split;
  }
  replaceOwn(s.copyWith(changes));
  return done();
}

void FocusControl::focusTaskDone(const Task& task) {
  if (const auto s = ownSession(); s && s->taskId == task.id) moveSession(std::nullopt, IdName{});
  if (choice_.planTaskId() == task.id) {
    choice_.setPlanTask(std::nullopt);
    pushPlan();
  }
}

Future<Done> FocusControl::courseEdited(const QString& courseId) {
  return pushPlan().then(this, [this, courseId](const Done&) -> Future<Done> {
    const auto s = ownSession();
    const auto c = choice_.courseOf(courseId);
    if (!s || !c || s->courseId != courseId || s->courseName == labelOf(*c)) return done();
    if (lock_.lockInUse()) {
      return Zuvezi::setCourse(courseId, labelOf(*c)).then(this, [this](const Zuvezi::State& state) {
        adopt(state);
        return Done{};
      });
    }
    FocusChanges changes;
    changes.course = IdName{courseId, labelOf(*c)};
    replaceOwn(ownSession_->copyWith(changes));
    return done();
  });
}

Future<Done> FocusControl::healFocusCourse() {
  const auto s = ownSession();
  if (!s || choice_.courseOf(s->courseId)) return done();
  const auto fallback = choice_.defaultFocusCourse();
  if (!fallback) return done();
  if (lock_.lockInUse()) {
    return Zuvezi::setCourse(fallback->id, labelOf(*fallback)).then(this, [this](const Zuvezi::State& state) {
      adopt(state);
      return Done{};
    });
  }
  FocusChanges changes;
  changes.course = IdName{fallback->id, labelOf(*fallback)};
  replaceOwn(ownSession_->copyWith(changes));
  return done();
}

// ---- stop ------------------------------------------------------------------

Future<StopResult> FocusControl::stopFocus() {
  return lock_.stateKnown().then(this, [this](const Done&) -> Future<StopResult> {
    if (disposed_) return Future<StopResult>::ready(nothingStopped());
    const bool noState = !underTest() && !lock_.lockState() && !ownSession_;
    if (!lock_.lockInUse() && !noState) {
      checkOwn();
      if (!ownSession_) return Future<StopResult>::ready(nothingStopped());
      const FocusSession s = *ownSession_;
      if (between(s.start, focusNow()) >= Duration(kUndoWindow)) {
        StopResult r = endOwn();
        if (r.outcome == QStringLiteral("gestopt")) {
          noteStopped(r.minutes, r.course ? courseLabel(s.courseId, s.courseName) : std::nullopt);
        }
        return Future<StopResult>::ready(r);
      }
      endOwn(std::nullopt, false, false);
      noteStopped(0, std::nullopt);
      return Future<StopResult>::ready(nothingStopped("ongedaan"));
    }
    if (noState || lock_.lockState()->active) {
      if (lock_.lockState()) {
        if (const auto s = lock_.lockState()->session(true); s && s->tapOnlyAt(focusNow())) {
          return Future<StopResult>::ready(nothingStopped("slot"));
        }
      }
      return Zuvezi::stop().then(this, [this](const StopResult& r) {
        return lock_.refreshZuvezi().then([r](const Done&) { return r; });
      });
    }
    return Future<StopResult>::ready(nothingStopped());
  });
}

StopResult FocusControl::endOwn(std::optional<Moment> at, bool hold, bool keep) {
  if (!ownSession_) return nothingStopped();
  const FocusSession s = *ownSession_;
  if (keep && takenOver(s)) {
    dropOwn();
    return nothingStopped();
  }
  const Moment end = at.value_or(focusNow());
  if (keep) ticker_.recordPart(s, s.partStart.value_or(s.start), end, hold);
  dropOwn();
  pushPlan();
  if (!keep) return nothingStopped("ongedaan");
  StopResult r;
  r.course = s.partStart ? std::nullopt : s.courseName;
  r.minutes = static_cast<int>(FocusSession::minutes(s.focusAt(end)));
  r.outcome = QStringLiteral("gestopt");
  return r;
}

void FocusControl::dropOwn() {
  ownSession_.reset();
  lastPhase_.reset();
  saveOwn();
  signalNext();
  ticker_.sync();
  notifyFocus();
}

void FocusControl::noteStopped(int minutes, std::optional<QString> course) {
  stoppedNote_ = StoppedNote{focusNow(), std::move(course), minutes};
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

// ---- what the lock bridge and the other devices' side do here ---------------

bool FocusControl::tapSettingsHeld() const {
  if (lock_.lockState() && lock_.lockState()->routineLock) return true;
  const auto s = focusSession();
  return s && s->mine && s->heldAt(focusNow());
}

void FocusControl::lockSessionRuns() { mirrorSession_.reset(); }

void FocusControl::lockStateAdopted() { ticker_.sync(); }

Future<Done> FocusControl::afterRefresh(bool stateRead) {
  if (stateRead) choice_.lockStateRead();
  // The study upkeep, with the part that concerns a running session.
  return study_.keepActivities()
      .settled()
      .then(this, [this](const Done&) { return healFocusCourse().settled(); })
      .then(this, [this](const Done&) { return pushPlan().settled(); })
      .then(this, [this](const Done&) -> Future<Done> {
        if (!study_.studyReady()) return done();
        return Zuvezi::sessions().then(this, [this](const std::vector<ZuveziSession>& sessions) -> Future<Done> {
          choice_.lockSessionsRead(sessions);
          return ticker_.storeLockSessions(sessions);
        });
      });
}

void FocusControl::showOthers(const std::vector<FocusSession>& kept) {
  if (disposed_) return;
  if (ownSession() || kept.empty()) {
    mirrorSession_.reset();
  } else {
    mirrorSession_ = kept.front();
  }
  if (pendingSwitch_ && (!mirrorSession_ || mirrorSession_->id != pendingSwitch_->session ||
                         mirrorSession_->courseId == pendingSwitch_->id)) {
    pendingSwitch_.reset();
  }
  ticker_.sync();
  notifyFocus();
}

// ---- choosing the course ------------------------------------------------------

bool FocusControl::focusFor(const std::optional<QString>& courseId, const std::optional<QString>& taskId) const {
  const auto s = focusSession();
  if (!s) return false;
  if (taskId) return s->taskId == taskId;
  if (courseId) return s->courseId == courseId;
  return false;
}

std::optional<FocusControl::PendingSwitch> FocusControl::focusSwitch() const {
  if (pendingSwitch_ && mirrorSession_ && mirrorSession_->id == pendingSwitch_->session &&
      between(pendingSwitch_->at, focusNow()) < Duration(kSwitchFor)) {
    return pendingSwitch_;
  }
  return std::nullopt;
}

std::optional<QString> FocusControl::focusShownCourseId() const {
  if (const auto asked = focusSwitch()) return asked->id;
  if (const auto s = focusSession()) return s->courseId;
  return std::nullopt;
}

Future<Done> FocusControl::setFocusCourse(const QString& courseId) {
  const auto c = choice_.courseOf(courseId);
  if (!c) return done();
  choice_.choose(courseId);
  notifyFocus();
  if (!ownSession()) return pushPlan();
  return moveSession(IdName{c->id, labelOf(*c)}, std::nullopt);
}

Future<Done> FocusControl::setFocus(bool clear, const std::optional<QString>& courseId) {
  // An emptied choice names no course, and only an existing course is
  // taken, so it changes nothing.
  if (clear || !courseId) return done();
  return setFocusCourse(*courseId);
}

Future<Done> FocusControl::chooseFocusCourse(const QString& courseId) {
  if (!choice_.courseOf(courseId)) return done();
  if (ownSession() || !mirrorSession_) return setFocusCourse(courseId);
  if (mirrorSession_->courseId == courseId) {
    pendingSwitch_.reset();
  } else {
    pendingSwitch_ = PendingSwitch{focusNow(), courseId, mirrorSession_->id};
  }
  notifyFocus();
  return done();
}

// ---- the own session -------------------------------------------------------

void FocusControl::checkOwn() {
  if (!ownSession_ || disposed_) return;
  const FocusSession s = *ownSession_;
  const Moment now = focusNow();
  if (awayLimitApplies()) {
    if (const auto end = ticker_.awayEnd(s, now)) {
      endOwn(*end, true);
      return;
    }
  }
  const Moment cap = s.capStop();
  if (now < cap) {
    const FocusPhase phase = s.phaseAt(now);
    const std::pair<std::int64_t, bool> current{phase.index, phase.isFocus};
    const auto previous = lastPhase_;
    lastPhase_ = current;
    if (previous && *previous != current) {
      BlockSignal::finished();
      signalNext();
      notifyFocus();
    }
    return;
  }
  if (takenOver(s)) {
    dropOwn();
    return;
  }
  endOwn(cap);
  capped_ = true;
  if (cappedTimer_) timers_.cancel(cappedTimer_);
  cappedTimer_ = timers_.start(kCappedFor, [this] {
    cappedTimer_ = 0;
    capped_ = false;
    notifyFocus();
  });
  BlockSignal::finished();
}

bool FocusControl::awayLimitApplies() const { return lock_.device() == QStringLiteral("mac") && !lock_.lockInUse(); }

std::optional<Moment> FocusControl::ownFocusBeat() const {
  if (ownSession_ && awayLimitApplies()) return ticker_.beat();
  return std::nullopt;
}

// The switch-notice hook has nothing to schedule on this platform: the
// executable sounds the end of a block when it is told ("klaar").
void FocusControl::signalNext() {}

// ---- what the live-focus sync reads and asks ----------------------------------

std::optional<LiveFocusSync::Focus::Choice> FocusControl::todaysChoice() const {
  const auto chosen = choice_.ownChoice();
  if (!chosen) return std::nullopt;
  Choice out{chosen->at, chosen->courseId, std::nullopt};
  if (const auto course = choice_.courseOf(chosen->courseId)) out.courseName = labelOf(*course);
  return out;
}

std::optional<SwitchRequest> FocusControl::switchAsked() const {
  const auto asked = focusSwitch();
  if (!asked) return std::nullopt;
  return SwitchRequest{asked->at, asked->id.isEmpty() ? std::nullopt : std::optional<QString>(asked->id),
                       asked->session};
}

QMetaObject::Connection FocusControl::followFocus(QObject* receiver, std::function<void()> changed) {
  return connect(this, &FocusControl::focusChanged, receiver, std::move(changed));
}

// ---- what the ticker watches -------------------------------------------------

bool FocusControl::ticking() const { return !disposed_ && focusSession().has_value(); }

void FocusControl::everySecond() {
  if (disposed_) return;
  checkOwn();
  checkZuveziEnd();
  checkMirror();
}

// ---- other sessions and the lock -------------------------------------------

bool FocusControl::endedInStudy(const FocusSession& session) const {
  const Moment from = session.partStart.value_or(session.start);
  const Moment after = later(from, std::chrono::seconds(20));
  for (const StudySession& row : *study_.studySessions()) {
    if (row.sessionId != session.id) continue;
    if (row.source && *row.source != session.device) continue;
    if (row.endedMs && momentOfMicros(*row.endedMs * 1000) > after) return true;
  }
  return false;
}

bool FocusControl::takenOver(const FocusSession& session) const {
  for (const StudySession& row : *study_.studySessions()) {
    if (row.sessionId == session.id && row.source && *row.source != session.device) return true;
  }
  return false;
}

void FocusControl::checkMirror() {
  if (!mirrorSession_) return;
  const Moment now = focusNow();
  const FocusSession& m = *mirrorSession_;
  const bool ended = m.stopAt ? *m.stopAt <= now : (endedInStudy(m) || focusAsleep(m, now));
  if (!ended) return;
  mirrorSession_.reset();
  ticker_.sync();
  notifyFocus();
}

void FocusControl::checkZuveziEnd() {
  if (!lock_.lockState() || !lock_.lockState()->active) return;
  const Moment now = focusNow();
  for (const auto& moment : {lock_.lockState()->releaseAt, lock_.lockState()->stopAt}) {
    if (moment && *moment <= now && moment != lockEndSeen_) {
      lockEndSeen_ = moment;
      lock_.refreshZuvezi();
    }
  }
}

// ---- taking a saved session up again ---------------------------------------

void FocusControl::recallFocusSession() {
  if (sessionRecalled_ || disposed_) return;
  sessionRecalled_ = true;
  const std::optional<FocusTicker::Saved> saved = ticker_.saved();
  if (saved && takenOver(saved->session)) {
    ticker_.forgetSaved();
  } else if (saved && !ownSession_) {
    ownSession_ = saved->session;
    ticker_.resume(*saved);
    checkOwn();
    signalNext();
  }
  ticker_.sync();
  notifyFocus();
}

// After every load: the saved session once, then the lock state and the
// rows that wait.
void FocusControl::afterLoad() {
  if (disposed_) return;
  recallFocusSession();
  if (study_.loaded() && !study_.loadError()) {
    lock_.refreshZuvezi();
    ticker_.saveWaitingBlocks();
  }
}

void FocusControl::dispose() {
  for (TimerId* timer : {&cappedTimer_, &stopNoteTimer_}) {
    if (*timer) timers_.cancel(*timer);
    *timer = 0;
  }
  disposed_ = true;
}

}  // namespace vamsu::app
