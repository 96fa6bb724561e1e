#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziSession.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FileMemory;

// The focus session on this device: starting, moving and stopping it, the
// choice of its course and its countdown, the one-second ticker with the
// study rows of the app-only session, and the session shown from another
// device. A session runs in the lock core when the last lock state says
// "nfc" (`LockBridge`), else in the app only, kept in the device setting
// "sessie". `focusChanged` tells every change of all of it, the lock state
// included; `tickChanged` comes once a second while a session runs.
//
// Definitions: FocusControl.cpp, FocusChoice.cpp, FocusTicker.cpp,
// FocusRows.cpp, FocusLockCalls.cpp.
class FocusControl : public QObject,
                     public StudyFollower,
                     public LockBridge::Focus,
                     public StudyFigures::Sessions,
                     public OtherDevices::Sessions {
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
  // This device's latest choice of course.
  struct FocusChoice {
    Moment at;
    std::optional<QString> courseId;
  };

  // A stop within this long of the start is undone; a stop note is shown
  // this long; `capped` holds this long, and so does storing after an
  // absence; a beat further back than the away limit means the app was gone.
  static constexpr std::chrono::seconds kUndoWindow{60};
  static constexpr std::chrono::seconds kStopNoteFor{4};
  static constexpr std::chrono::seconds kCappedFor{60};
  static constexpr std::chrono::seconds kFocusAwayHold{60};
  static constexpr std::chrono::seconds kAwayLimit{600};

  FocusControl(StudyTables& study, const StudyFigures& figures, LockBridge& lock, FileMemory& memory, Clock& clock,
               TimerSource& timers);
  ~FocusControl() override;

  Clock& clock() const { return clock_; }
  TimerSource& timers() const { return timers_; }
  // The lock state and the figures this focus side runs on, as the focus
  // screens read them.
  const LockBridge& lock() const { return lock_; }
  const StudyFigures& figures() const { return figures_; }

  // -- control --
  Future<Done> startFocus(std::optional<QString> courseId = std::nullopt, std::optional<Task> task = std::nullopt,
                          bool appTap = false);
  Future<StopResult> stopFocus();
  Future<StopResult> tapOutChosen();
  Future<QString> breakFocus(int minutes);
  Future<QString> resumeFocus();
  Future<Done> keepFocusing();
  Future<QString> lockFocus();
  Future<EmergencyResult> emergencyStopFocus();
  Future<StopResult> tableDone();
  Future<Done> tableMore();
  // The meal-table result was shown.
  Future<Done> tableSeen();
  Future<Done> setRemovalBlock(bool on);
  Future<Done> setFocusFixed(bool fixed);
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

  // -- what the study side asks of the focus side --
  // A focus or lock session may be in progress.
  bool inFocus() const;
  std::optional<QString> focusTaskId() const;
  // A task ticked off leaves the running session and the plan.
  void focusTaskDone(const Task& task);
  Future<Done> courseEdited(const QString& courseId) override;
  // A running session on no loaded course moves to the default course.
  Future<Done> healFocusCourse();
  // Takes a saved app-only session up again ("sessie", "hartslag").
  void recallFocusSession();

  // -- choice and countdown --
  std::optional<Course> courseOf(const std::optional<QString>& id) const;
  std::vector<Course> activeCourses() const;
  // The courses a focus picker offers, the suggestion and the choice first.
  std::vector<Course> focusCourses() const;
  static QStringList focusNames(const QString& word);
  std::optional<Course> defaultFocusCourse() const;
  std::optional<Course> focusPlanCourse() const { return defaultFocusCourse(); }
  std::optional<Course> chosenFocusCourse() const { return courseOf(chosenCourseId_); }
  std::optional<Task> focusPlanTask() const;
  std::optional<FocusChoice> ownChoice() const;
  const std::optional<FocusChoice>& lastChoice() const { return lastChoice_; }
  bool focusFor(const std::optional<QString>& courseId, const std::optional<QString>& taskId = std::nullopt) const;
  std::optional<QString> focusShownCourseId() const;
  std::optional<PendingSwitch> focusSwitch() const;
  Future<Done> setFocusCourse(const QString& courseId);
  Future<Done> setZuveziCourse(const QString& courseId) { return setFocusCourse(courseId); }
  Future<Done> setFocus(bool clear, const std::optional<QString>& courseId);
  Future<Done> chooseFocusCourse(const QString& courseId);
  bool focusCountsDown() const;
  int focusCountdownMinutes() const;
  // The timer-setting writes (mode and length) under way, one after another.
  Future<Done> settingsWrites() const { return settingsChain_; }
  Future<Done> setFocusMode(bool countdown, std::optional<int> minutes = std::nullopt);
  Future<Done> setFocusSessionMinutes(int minutes);
  Future<Done> setFocusLength(int minutes);
  static Moment planCourseForever();
  Future<Done> pushPlan() override;

  const std::optional<QString>& chosenCourseId() const { return chosenCourseId_; }
  const std::optional<QString>& planTaskId() const { return planTaskId_; }
  const std::optional<QDate>& planTaskDay() const { return planTaskDay_; }
  const std::optional<Json>& oldChoice() const { return oldChoice_; }
  int countdownMinutes() const { return countdownMinutes_; }
  int blockMinutes() const { return blockMinutes_; }
  const std::optional<Moment>& oneOffAt() const { return oneOffAt_; }
  bool oneOffUsed() const { return oneOffUsed_; }

  // -- ticker and study time --
  int tick() const { return tick_; }
  void focusCheck();
  static bool focusAsleep(const FocusSession& session, Moment at);
  std::optional<Moment> ownFocusBeat() const;
  Future<Done> saveWaitingBlocks();
  // Every "sessie" write and every queue step, one after another.
  Future<Done> blockChain() const { return blockChain_; }

  // -- what the load does (the store calls these) --
  // Takes the focus settings up from the device settings, once per store.
  void recall();
  // After every load: the saved session once, then the lock state and the
  // rows that wait.
  void afterLoad();
  void settleOldChoice() override;
  void dispose();

  // -- what the lock bridge and the other devices' side do here --
  void lockStateTaken(const ZuveziState& state) override;
  void lockSessionRuns() override;
  void lockStateAdopted() override;
  Future<Done> afterRefresh(bool stateRead) override;
  void checkOwn() override;
  void dropOwn() override;
  StopResult endOwn(std::optional<Moment> at = std::nullopt, bool hold = false, bool keep = true) override;
  bool takenOver(const FocusSession& session) const override;
  bool endedInStudy(const FocusSession& session) const override;
  void showOthers(const std::vector<FocusSession>& kept) override;

 signals:
  // Any focus state changed: the session, the lock state, a choice, a
  // setting, the stop note or `capped`.
  void focusChanged();
  // Once a second while a session runs.
  void tickChanged();

 private:
  void notifyFocus();
  Future<Done> waitForLockState();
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

  void choose(const std::optional<QString>& courseId);
  void setPlanTask(const std::optional<Task>& task);
  Future<Done> setFocusModeNow(bool countdown, std::optional<int> minutes, bool once);
  void setBlock(int minutes);
  void writeOneOff();
  void watchOneOff(const ZuveziState& state);
  std::optional<Course> namedFocus() const;

  void syncTicker();
  bool wasAway(const FocusSession& session, Moment now);
  bool awayLimitApplies() const;
  void checkMirror();
  void checkZuveziEnd();
  void signalNext();
  void saveOwn();
  Future<Done> onBlocks(std::function<Future<Done>()> step);
  void recordPart(const FocusSession& session, Moment from, Moment to, bool hold = false);
  Json sessionRow(const std::optional<QString>& courseId, Moment start, std::int64_t minutes,
                  const std::optional<QString>& sessionId, const QString& source,
                  const std::optional<QString>& taskId, std::optional<Moment> end, bool check = true) const;
  void keepBlock(const Json& row, bool hold);
  Future<Done> storeBlocks(std::optional<std::vector<Json>> rows = std::nullopt);
  struct BlockPass;
  void storeNextBlock(std::shared_ptr<BlockPass> pass, Future<Done> finished);
  Future<bool> saveOnce(const Json& row);
  Future<bool> updateStudyRow(const QString& id, const Json& values);
  Json checked(const Json& row) const;
  std::vector<Json> waitingBlocks() const;
  std::optional<QString> courseIdFor(const std::optional<QString>& courseId) const;
  std::optional<QString> taskIdOf(const std::optional<QString>& taskId) const;
  Future<Done> storeLockSessions(std::vector<ZuveziSession> sessions);
  struct LockSessionPass;
  void storeNextLockSession(std::shared_ptr<LockSessionPass> pass, Future<Done> finished);
  void armTicker();

  StudyTables& study_;
  const StudyFigures& figures_;
  LockBridge& lock_;
  FileMemory& memory_;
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

  std::optional<QString> chosenCourseId_;
  bool choiceMade_ = false;
  std::optional<Json> oldChoice_;
  std::optional<FocusChoice> lastChoice_;
  std::optional<QString> planTaskId_;
  std::optional<QDate> planTaskDay_;
  int countdownMinutes_ = 45;
  std::optional<Moment> oneOffAt_;
  bool oneOffUsed_ = false;
  int blockMinutes_ = 0;
  Future<Done> settingsChain_ = done();
  std::optional<PendingSwitch> pendingSwitch_;

  TimerId ticker_ = 0;
  int tick_ = 0;
  std::optional<Moment> beat_;
  std::optional<Moment> beatWritten_;
  TimerId holdTimer_ = 0;
  Future<Done> blockChain_ = done();
  std::optional<Moment> lockEndSeen_;
  bool sessionRecalled_ = false;
};

}  // namespace vamsu::app
