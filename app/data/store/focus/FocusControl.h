#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/focus/MirrorSession.h"
#include "app/data/sync/LiveFocusSync.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FocusChoice;
class FocusLengths;
class FocusTicker;
class LockSide;
class OwnSession;
class WaitList;

// The focus session as the screens, the menu bar and the touch moment see
// and steer it: starting, stopping and moving it on whichever side runs it,
// choosing its course (or asking another device's session to switch), the
// note of a session just stopped, and what the study's writes and the
// live-focus sync ask of the focus side. It holds only the stop note; the
// session itself is this device's (`OwnSession`), or another device's
// shown here (`MirrorSession`), its course `FocusChoice`'s and its lengths
// `FocusLengths'`. `focusChanged` tells every change of all of them and of
// the lock state.
class FocusControl : public QObject,
                     public StudyFollower,
                     public FocusLockCalls::Session,
                     public LiveFocusSync::Focus {
  Q_OBJECT

 public:
  // The session that just stopped, shown for a few seconds.
  struct StoppedNote {
    Moment at;
    std::optional<QString> course;
    int minutes = 0;
    bool operator==(const StoppedNote&) const = default;
  };
  using PendingSwitch = MirrorSession::PendingSwitch;

  // A stop note is shown this long.
  static constexpr std::chrono::seconds kStopNoteFor{4};

  FocusControl(StudyTables& study, LockSide& lock, FocusChoice& choice, FocusLengths& lengths,
               FocusTicker& ticker, OwnSession& own, MirrorSession& mirror, Clock& clock, TimerSource& timers);
  ~FocusControl() override;

  Clock& clock() const { return clock_; }
  TimerSource& timers() const { return timers_; }

  // -- control --
  Future<Done> startFocus(std::optional<QString> courseId = std::nullopt, std::optional<Task> task = std::nullopt,
                          bool appTap = false);
  Future<StopResult> stopFocus() override;
  void clearFocusStopped();

  // This device's running session: the lock core's when it is in use,
  // else the app-only one; and another device's session shown here.
  std::optional<FocusSession> ownSession() const override;
  std::optional<FocusSession> mirroredSession() const;
  const std::optional<FocusSession>& appOnlySession() const;
  const std::optional<FocusSession>& mirrorSession() const { return mirror_.session(); }
  std::optional<FocusSession> focusSession() const;
  bool focusRunning() const { return ownSession().has_value(); }
  bool zuveziElsewhere() const;
  bool focusCanStart() const;
  std::optional<FocusView> focusView() const;
  std::optional<Course> focusCourse() const;
  // The task of a session as the study names it now, else as the session
  // carries it.
  std::optional<QString> taskTitle(const FocusSession& session) const;
  std::optional<StoppedNote> focusStopped() const;
  Moment focusNow() const;
  bool capped() const;
  // A routine lock holds, or this device's session is held by a touch: the
  // touching settings cannot change.
  bool tapSettingsHeld() const override;
  // The heartbeat of this computer's app-only session.
  std::optional<Moment> ownFocusBeat() const override;
  bool focusFor(const std::optional<QString>& courseId, const std::optional<QString>& taskId = std::nullopt) const;

  // -- the course of the session --
  // Chooses the course, and moves the running session to it.
  Future<Done> setFocusCourse(const QString& courseId);
  Future<Done> setZuveziCourse(const QString& courseId) { return setFocusCourse(courseId); }
  Future<Done> setFocus(bool clear, const std::optional<QString>& courseId);
  // As `setFocusCourse`; while another device's session is shown, asks
  // that device to switch instead.
  Future<Done> chooseFocusCourse(const QString& courseId);
  std::optional<PendingSwitch> focusSwitch() const { return mirror_.pendingSwitch(); }
  std::optional<QString> focusShownCourseId() const;

  // -- what the study side asks of the focus side --
  // A focus or lock session may be in progress.
  bool inFocus() const;
  std::optional<QString> focusTaskId() const;
  // A task ticked off leaves the running session and the plan.
  void focusTaskDone(const Task& task);
  void taskDone(const Task& task) override { focusTaskDone(task); }
  Future<Done> courseEdited(const QString& courseId) override;
  Future<Done> pushPlan() override;
  void settleOldChoice() override;

  // -- what the load does (the store calls these) --
  // After every load: the saved session once, then the lock state and the
  // rows that wait.
  void afterLoad();
  void dispose();

  // -- what the live-focus sync reads and asks --
  std::optional<Choice> todaysChoice() const override;
  std::optional<SwitchRequest> switchAsked() const override;
  bool hasCourse(const QString& courseId) const override;
  Future<Done> takeCourse(const QString& courseId) override { return setFocusCourse(courseId); }
  QMetaObject::Connection followFocus(QObject* receiver, std::function<void()> changed) override;

 signals:
  // Any focus state changed: the session, the lock state, a choice, a
  // length, the stop note or `capped`.
  void focusChanged();

 private:
  void notifyFocus();
  // A session shown here may have come or gone: the ticker follows.
  void sessionsChanged();
  // The device of another device's session shown or followed here.
  std::optional<QString> otherDevice() const;
  QString refusalText(const QString& device) const;
  void noteStopped(int minutes, std::optional<QString> course);
  std::optional<QString> courseLabel(const std::optional<QString>& courseId,
                                     const std::optional<QString>& stored) const;
  IdName coursePair(const std::optional<QString>& id) const;
  // What follows from a read of the lock state: the upkeep, the course of
  // a running session, the plan and the finished lock sessions.
  Future<Done> afterRefresh(bool stateRead);
  // Each second: a lock-core countdown or release that passed is read.
  void checkLockEnd();

  StudyTables& study_;
  LockSide& lock_;
  FocusChoice& choice_;
  FocusLengths& lengths_;
  FocusTicker& ticker_;
  OwnSession& own_;
  MirrorSession& mirror_;
  Clock& clock_;
  TimerSource& timers_;
  bool disposed_ = false;

  std::optional<StoppedNote> stoppedNote_;
  TimerId stopNoteTimer_ = 0;
  std::optional<Moment> lockEndSeen_;
};

}  // namespace vamsu::app
