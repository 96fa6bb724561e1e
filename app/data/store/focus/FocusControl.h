#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/sync/LiveFocusSync.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

// The focus session on this device: starting, moving and stopping it, the
// session shown from another device, the note of a session just stopped and
// the cap of a day-long one. A session runs in the lock core when the last
// lock state says "nfc" (`LockBridge`), else in the app only, kept by the
// ticker (`FocusTicker`). The course and the lengths it takes are
// `FocusChoice`'s; the lock core's calls of a running session are
// `FocusLockCalls`'. `focusChanged` tells every change of all of it, the
// lock state and the choice included.
//
// It is the side the other parts' narrow interfaces reach: what the study's
// writes tell (`StudyFollower`), what the lock bridge, the figures, the
// other devices, the choice, the ticker, the lock calls and the live-focus
// sync need of the session.
class FocusControl : public QObject,
                     public StudyFollower,
                     public LockBridge::Focus,
                     public StudyFigures::Sessions,
                     public OtherDevices::Sessions,
                     public FocusChoice::Held,
                     public FocusTicker::Watched,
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
  // A course switch asked for another device's session.
  struct PendingSwitch {
    Moment at;
    QString id;
    QString session;
    bool operator==(const PendingSwitch&) const = default;
  };

  // A stop within this long of the start is undone; a stop note is shown
  // this long; `capped` holds this long.
  static constexpr std::chrono::seconds kUndoWindow{60};
  static constexpr std::chrono::seconds kStopNoteFor{4};
  static constexpr std::chrono::seconds kCappedFor{60};

  FocusControl(StudyTables& study, const StudyFigures& figures, LockBridge& lock, FocusChoice& choice,
               FocusTicker& ticker, Clock& clock, TimerSource& timers);
  ~FocusControl() override;

  Clock& clock() const { return clock_; }
  TimerSource& timers() const { return timers_; }
  // The lock state, the figures and the choice this focus side runs on, as
  // the focus screens read them.
  const LockBridge& lock() const { return lock_; }
  const StudyFigures& figures() const { return figures_; }
  const FocusChoice& choice() const { return choice_; }
  FocusChoice& choice() { return choice_; }

  // -- control --
  Future<Done> startFocus(std::optional<QString> courseId = std::nullopt, std::optional<Task> task = std::nullopt,
                          bool appTap = false);
  Future<StopResult> stopFocus() override;
  void clearFocusStopped();

  // This device's running session: the lock core's when it is in use,
  // else the app-only one; and another device's session shown here.
  std::optional<FocusSession> ownSession() const override;
  std::optional<FocusSession> mirroredSession() const override { return mirrorSession_; }
  const std::optional<FocusSession>& appOnlySession() const override { return ownSession_; }
  const std::optional<FocusSession>& mirrorSession() const { return mirrorSession_; }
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
  bool capped() const { return capped_; }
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
  std::optional<PendingSwitch> focusSwitch() const;
  std::optional<QString> focusShownCourseId() const;

  // -- what the study side asks of the focus side --
  // A focus or lock session may be in progress.
  bool inFocus() const;
  std::optional<QString> focusTaskId() const;
  // A task ticked off leaves the running session and the plan.
  void focusTaskDone(const Task& task);
  void taskDone(const Task& task) override { focusTaskDone(task); }
  Future<Done> courseEdited(const QString& courseId) override;
  Future<Done> pushPlan() override { return choice_.pushPlan(); }
  void settleOldChoice() override { choice_.settleOldChoice(); }
  // A running session on no loaded course moves to the default course.
  Future<Done> healFocusCourse();
  // Takes a saved app-only session up again ("sessie", "hartslag").
  void recallFocusSession();

  // -- what the load does (the store calls these) --
  // After every load: the saved session once, then the lock state and the
  // rows that wait.
  void afterLoad();
  void dispose();

  // -- what the lock bridge and the other devices' side do here --
  void lockStateTaken(const ZuveziState& state) override { choice_.lockStateTaken(state); }
  void lockSessionRuns() override;
  void lockStateAdopted() override;
  Future<Done> afterRefresh(bool stateRead) override;
  void checkOwn() override;
  void dropOwn() override;
  StopResult endOwn(std::optional<Moment> at = std::nullopt, bool hold = false, bool keep = true) override;
  bool takenOver(const FocusSession& session) const override;
  bool endedInStudy(const FocusSession& session) const override;
  void showOthers(const std::vector<FocusSession>& kept) override;

  // -- what the live-focus sync reads and asks --
  std::optional<Choice> todaysChoice() const override;
  std::optional<SwitchRequest> switchAsked() const override;
  bool hasCourse(const QString& courseId) const override { return choice_.courseOf(courseId).has_value(); }
  Future<Done> takeCourse(const QString& courseId) override { return setFocusCourse(courseId); }
  QMetaObject::Connection followFocus(QObject* receiver, std::function<void()> changed) override;

  // -- what the ticker watches --
  bool ticking() const override;
  void everySecond() override;

 signals:
  // Any focus state changed: the session, the lock state, a choice, a
  // setting, the stop note or `capped`.
  void focusChanged();

 private:
  void notifyFocus();
  // The device of another device's session shown or followed here.
  std::optional<QString> otherDevice() const;
  QString refusalText(const QString& device) const;
  Future<Done> moveSession(std::optional<IdName> course, std::optional<IdName> task);
  void replaceOwn(FocusSession session);
  void noteStopped(int minutes, std::optional<QString> course);
  std::optional<QString> courseLabel(const std::optional<QString>& courseId,
                                     const std::optional<QString>& stored) const;
  IdName coursePair(const std::optional<QString>& id) const;
  bool taskOfOtherCourse(const std::optional<QString>& taskId, const QString& courseId) const;
  // Adopts a lock state a call answered.
  void adopt(const std::optional<ZuveziState>& state) { lock_.setZuvezi(state); }
  bool awayLimitApplies() const;
  void checkMirror();
  void checkZuveziEnd();
  void signalNext();
  void saveOwn() { ticker_.keep(ownSession_); }

  StudyTables& study_;
  const StudyFigures& figures_;
  LockBridge& lock_;
  FocusChoice& choice_;
  FocusTicker& ticker_;
  Clock& clock_;
  TimerSource& timers_;
  bool disposed_ = false;

  std::optional<FocusSession> ownSession_;
  std::optional<FocusSession> mirrorSession_;
  std::optional<StoppedNote> stoppedNote_;
  TimerId stopNoteTimer_ = 0;
  bool capped_ = false;
  TimerId cappedTimer_ = 0;
  std::optional<std::pair<std::int64_t, bool>> lastPhase_;
  std::optional<PendingSwitch> pendingSwitch_;
  std::optional<Moment> lockEndSeen_;
  bool sessionRecalled_ = false;
};

}  // namespace vamsu::app
