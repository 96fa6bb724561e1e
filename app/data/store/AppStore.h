#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focus/FocusSession.h"
#include "app/data/focus/FocusStore.h"
#include "app/data/grades/Grading.h"
#include "app/data/lock/ZuveziResults.h"
#include "app/data/lock/ZuveziSession.h"
#include "app/data/lock/ZuveziState.h"
#include "app/data/study/Study.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/Json.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

struct StoreTable;

class FileMemory;
class LocalBackend;
struct CloudState;

// A list of the store. Every reload makes a new one, so a list that a
// screen keeps never changes under it.
template <typename T>
using StoreList = std::shared_ptr<const std::vector<T>>;

// A row deleted with an offer to bring it back: the whole stored row and
// its table.
struct Removed {
  Json row;
  std::string table;

  bool operator==(const Removed&) const = default;
};

// The one object that holds the app side's state while the app runs. It
// keeps an ordered, typed copy of each study table, writes through the
// backend, re-reads a table after each of its own writes and after every
// change the backend announces, and turns failures into a user text in
// `error`. Everything runs on the UI thread, except that rows become typed
// lists on a pool thread.
//
// Each piece of state has its own signal, delivered synchronously: a table's
// signal when its list was replaced by one with other rows (a re-read that
// finds the same rows keeps the list and says nothing), `loadedChanged`,
// `loadErrorChanged`, `dayChanged`, `errorChanged` and `removedChanged`. A
// screen follows only what it shows (`StoreScope::follow`) and updates those
// widgets in place.
class AppStore : public QObject, public FocusStore {
  Q_OBJECT

 public:
  // Announced tables are re-read this long after the last announcement.
  static constexpr std::chrono::milliseconds kReloadDelay{250};

  AppStore(LocalBackend& backend, FileMemory& memory, Clock& clock = Clock::system(),
           TimerSource& timers = TimerSource::system(), QObject* parent = nullptr);
  ~AppStore() override;

  LocalBackend& backend() const { return backend_; }
  FileMemory& memory() const { return memory_; }
  Clock& clock() const { return clock_; }
  // The timers of the store, which screens start theirs on (a ticking
  // clock, say), so tests move them all with one fake.
  TimerSource& timers() const { return timers_; }

  StoreList<Program> programs() const { return programs_; }
  StoreList<Period> periods() const { return periods_; }
  StoreList<Course> courses() const { return courses_; }
  StoreList<GradeItem> gradeItems() const { return gradeItems_; }
  StoreList<Task> tasks() const { return tasks_; }
  StoreList<AgendaEvent> events() const { return events_; }
  StoreList<Doc> documents() const { return documents_; }
  StoreList<StudySession> studySessions() const { return studySessions_; }
  StoreList<WeekLog> weekLogs() const { return weekLogs_; }
  StoreList<Activity> activity() const { return activity_; }
  StoreList<ExamPractice> examPractice() const { return examPractice_; }

  // Every table has been read without error at least once since
  // construction or the last reset.
  bool loaded() const { return loaded_; }
  // The user text of the last failed load.
  const std::optional<QString>& loadError() const { return loadError_; }
  // Loaded, and no programme yet: the first-run setup must run.
  bool needsSetup() const;

  // Reads every watched table. Never fails: a failure becomes `loadError`.
  // A store destroyed during the read never settles it.
  Future<Done> loadAll();
  // Reads the study from storage again (its failure does not matter), then
  // loads everything.
  Future<Done> retry();
  // Marks the store not loaded.
  void reset();

  // Arms a one-shot timer for the next local midnight plus a second; the
  // timer and `checkDay` re-arm it every day.
  void watchDays();
  // Tells `dayChanged` when the local day is no longer the one last seen.
  void checkDay();

  // Ends timers and listeners; the store tells nobody anything more.
  void dispose();

  // Reads one watched table into its list; a name outside them does
  // nothing. On failure the list keeps what it held. Done on the UI thread
  // after the current event, never inside the call; the table's signal
  // comes first when the list was replaced.
  Future<Done> load(const std::string& table);
  // Runs a write through the backend, then re-reads the table (whose
  // signal tells the change): true. On failure the user text goes to `error`, the table is
  // re-read all the same, and the answer is false.
  Future<bool> write(const std::string& table, std::function<Future<Done>()> operation);

  // Inserts a deleted row again, with its own id and creation moment; clears
  // `removed` when it still holds that record.
  Future<bool> restore(const Removed& record);

  // The text of the last failed operation; whoever shows it sets it back to
  // none.
  const std::optional<QString>& error() const { return error_; }
  void setError(std::optional<QString> text);

  // Where rows become typed lists: `work` runs on a pool thread, then
  // `then` on the UI thread, never after the store is destroyed. Tests run
  // both themselves, in their own order.
  using Worker = std::function<void(std::function<void()> work, std::function<void()> then)>;
  void setWorker(Worker worker) { worker_ = std::move(worker); }

  // The last row deleted with an offer to undo it.
  const std::optional<Removed>& removed() const { return removed_; }
  void setRemoved(std::optional<Removed> record);

  // ==== Study operations: edits and undo, views, settings, upkeep, the
  // cloud folder and grades ===================================================
 public:
  // -- edits and undo (AppStoreEdits.cpp) --
  // Each answers true on success; on failure false, with the text in `error`.
  Future<bool> add(const std::string& table, const Json& values);
  Future<bool> edit(const std::string& table, const std::string& id, const Json& values);
  // Without an id: adds. With `before`, writes only the columns that differ
  // from it, and nothing at all when none does.
  Future<bool> save(const std::string& table, const std::optional<std::string>& id, const Json& values,
                    const std::optional<Json>& before = std::nullopt);
  // The last course is never removed: false, without a text.
  Future<bool> remove(const std::string& table, const std::string& id);
  // Removes, and offers the stored row back through `removed`.
  Future<bool> removeWithUndo(const std::string& table, const std::string& id);
  bool canRemoveCourse() const;
  // Ticks a task on or off unless it already is.
  void completeTask(const Task& task, bool done = true);
  // Shows the task ticked the other way at once, then stores it; a failed
  // store re-reads the tasks, which takes the tick back.
  void toggleTask(const Task& task);
  Future<bool> uploadDocument(const QByteArray& bytes, const std::optional<QString>& courseId, const QString& kind,
                              const QString& fileName);
  Future<Done> deleteDocument(const Doc& document);
  // Where to open a document: its own web address, or its stored file.
  Future<std::optional<QUrl>> documentUrl(const Doc& document);
  static QString mimeOf(const QString& fileName);
  // Runs of characters outside A-Z, a-z, 0-9, ".", "_" and "-" become one "_".
  static QString safeName(const QString& fileName);

  // -- study views (StudyViews.cpp), computed from the loaded lists and
  // today on every call; the study minutes are summed once per sessions list
  // and week --
  std::optional<Program> program() const;
  std::vector<Period> programPeriods() const;
  std::vector<GradeItem> itemsOf(const QString& courseId) const;
  std::vector<GradeItem> upcoming() const;
  std::optional<Course> suggestedFocusCourse() const;
  std::vector<Course> focusCourses() const;
  // Keyed by course id; none is general time.
  std::map<std::optional<QString>, std::int64_t> minutesThisWeek() const;
  std::map<std::optional<QString>, std::int64_t> minutesAllTime() const;
  std::int64_t minutesFor(const QString& courseId) const override;
  std::map<QDateTime, std::int64_t> weekMinutesOf(const QString& courseId) const override;
  std::map<QDateTime, std::int64_t> weekMinutesOf(const std::optional<QString>& courseId) const;
  const std::map<QDate, std::int64_t>& dayMinutesOf(const QString& courseId) const override;
  static std::optional<std::int64_t> normMinutes(const Course& course);
  CourseStatus statusOf(const Course& course) const;
  std::optional<Period> currentPeriod() const;
  std::optional<int> currentYear() const;
  int yearOf(int year) const;
  bool isNow(int year, std::optional<int> period) const;
  std::optional<Period> periodOfWeek(const QDateTime& date) const;
  std::optional<std::int64_t> weekGoalAt(const QDateTime& date) const;
  std::optional<std::int64_t> weekGoalMinutes() const;
  int daysUntil(const GradeItem& item) const;
  int compareCourses(const Course& a, const Course& b) const;
  bool trees() const;
  Future<bool> askReviewAfterTapOut() const { return Future<bool>::ready(false); }

  // What the focus figures and trees read (FocusStore).
  const std::vector<StudyMinutes>& studyMinutes() const override;
  std::optional<CourseGoal> course(const QString& id) const override;
  std::optional<FocusSession> ownSession() const override;
  std::optional<FocusSession> mirroredSession() const override;

  // -- settings recall, upkeep and setup (AppStoreUpkeep.cpp, AppStoreSetup.cpp) --
  // The course page's blocks: left column, right column, narrow layout.
  struct CourseLayout {
    std::vector<QString> left, right, narrow;
    bool operator==(const CourseLayout&) const = default;
  };
  // What the store uses of the do-not-disturb sync; the sync is absent
  // under the test marker and until it is given.
  class DndAccess {
   public:
    virtual ~DndAccess() = default;
    virtual Future<bool> check() = 0;
    virtual void linkShown() = 0;
    // Each adopted lock state, queued on the sync's own chain.
    virtual void observe(const ZuveziState& state) = 0;
    // The app came to the front again, or went out of sight.
    virtual void resumed() = 0;
    virtual void hidden() = 0;
  };
  // Whether a parent code is set; parent mode supplies it, and without it
  // none is.
  class ParentCodeView {
   public:
    virtual ~ParentCodeView() = default;
    virtual bool codeSet() const = 0;
  };
  void setParentCodeView(const ParentCodeView* view) { parentCode_ = view; }
  bool parentCodeSet() const { return parentCode_ && parentCode_->codeSet(); }
  void setDndAccess(DndAccess* dnd) { dnd_ = dnd; }

  const CourseLayout& courseLayout() const { return courseLayout_; }
  bool treesSetting() const { return treesSetting_; }
  bool aiStep() const { return aiStepTrial_; }
  bool aiStepOffer() const { return aiStepOffer_; }
  bool aiStepSeen() const { return aiStepSeen_; }
  bool tagSwitchTried() const { return tagSwitchTried_; }
  bool tagSwitchLater() const { return tagSwitchLater_; }
  const std::optional<Json>& oldChoice() const { return oldChoice_; }
  const std::optional<QDate>& planTaskDay() const { return planTaskDay_; }
  const std::set<QString>& adoptedIds() const { return adoptedIds_; }
  const std::optional<QDate>& adoptedDay() const { return adoptedDay_; }

  void setTrees(bool on);
  void setCourseLayout(CourseLayout layout);
  void showAiStepTrial();
  void sawAiStep();
  void closeAiStep();
  // The one upkeep pass; a pass already running is shared.
  Future<Done> keepActivities();
  Future<bool> setupProgram(const std::optional<QString>& institution, const QString& name,
                            const std::vector<QString>& periodNames, bool trees, int years);
  Future<bool> setupFocus(const std::vector<QString>& names, bool trees);
  Future<bool> checkDnd();
  void dndLinkShown();
  // The one offer to touch in with a touchpoint instead of in the app.
  bool tagSwitchOffer() const;
  Future<Done> answerTagSwitch(bool accept);
  Future<Done> setDnd(bool on);
  // The meal-table result was shown.
  Future<Done> tableSeen();

  // -- the cloud folder (AppStoreCloud.cpp) --
  bool cloudSync() const { return cloudSync_; }
  bool cloudStudy() const;
  Future<std::optional<CloudState>> cloudStudyState();
  Future<Done> joinCloudStudy(bool keepShared);
  Future<Done> leaveCloudStudy();
  Future<Done> setCloudSync(bool on);

  // -- grades and attempts (Grades.cpp) --
  CourseResult resultOf(const Course& course) const;
  CourseResult whatIf(const Course& course, double grade) const;
  bool settled(const GradeItem& item) const;
  bool needsResult(const GradeItem& item) const;
  bool isLastOpen(const GradeItem& item) const;
  std::optional<int> openImprovement(const Course& course) const;
  bool registrationOn() const;
  int nextAttempt(const QString& courseId) const;
  bool hasChanceLeft(const Course& course) const;
  Future<Done> newAttempt(const QString& courseId, int attempt);
  Future<bool> setFinalGrade(const QString& courseId, int attempt, double grade);

 signals:
  // A setting kept in the device settings changed: trees, the course
  // layout, the AI step, the cloud switch, where the study lives, or a
  // focus choice the load recalled.
  void settingsChanged();

 private:
  const Course* findCourse(const QString& id) const;
  Future<Done> afterLoad();
  Future<Done> recallFocus();
  void recallSettings();
  void shareTrees();
  void settleOldChoice();

  CourseLayout courseLayout_;
  bool treesSetting_ = true;
  bool aiStepOffer_ = false, aiStepSeen_ = false, aiStepTrial_ = false;
  bool tagSwitchTried_ = false, tagSwitchLater_ = false, tagSwitchBusy_ = false;
  bool cloudSync_ = false;
  std::optional<Future<Done>> focusRecall_;
  std::optional<Future<Done>> activitiesRun_;
  DndAccess* dnd_ = nullptr;
  const ParentCodeView* parentCode_ = nullptr;

  std::set<QString> adoptedIds_;
  std::optional<QDate> adoptedDay_;
  // ==== end of the study operations ==========================================

 signals:
  // The list of that table has other rows now.
  void programsChanged();
  void periodsChanged();
  void coursesChanged();
  void gradeItemsChanged();
  void tasksChanged();
  void eventsChanged();
  void documentsChanged();
  void studySessionsChanged();
  void weekLogsChanged();
  void activityChanged();
  void examPracticeChanged();

  void loadedChanged();
  void loadErrorChanged();
  // The local day is another than the one last seen: whatever shows dates
  // relative to today shows them anew.
  void dayChanged();
  void errorChanged();
  void removedChanged();

 private:
  using Signal = void (AppStore::*)();

  void tell(Signal signal);
  void setLoadError(std::optional<QString> text);
  void onChange(const QString& table);
  void onReadError();
  void reloadPending();
  void armDayTimer();
  template <typename T>
  Future<Done> readInto(const StoreTable& table, std::shared_ptr<const Rows> rows, StoreList<T> AppStore::*list,
                        Signal signal);

  LocalBackend& backend_;
  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;

  StoreList<Program> programs_;
  StoreList<Period> periods_;
  StoreList<Course> courses_;
  StoreList<GradeItem> gradeItems_;
  StoreList<Task> tasks_;
  StoreList<AgendaEvent> events_;
  StoreList<Doc> documents_;
  StoreList<StudySession> studySessions_;
  StoreList<WeekLog> weekLogs_;
  StoreList<Activity> activity_;
  StoreList<ExamPractice> examPractice_;
  StoreList<Goal> goals_;
  std::map<std::string, std::uint64_t> readsStarted_;
  // The rows each list was last made from, to tell a re-read that changed
  // nothing.
  std::map<std::string, std::shared_ptr<const Rows>> rowsShown_;
  Worker worker_;

  bool loaded_ = false;
  std::optional<QString> loadError_;
  std::optional<QString> error_;
  std::optional<Removed> removed_;

  std::set<std::string> pendingTables_;
  TimerId reloadTimer_ = 0;

  std::optional<QDate> lastDay_;
  TimerId dayTimer_ = 0;
  bool watchingDays_ = false;

  bool disposed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // The study minutes of one sessions list, so that an overview does not
  // walk every session of ten years on each build. Lists are never changed
  // in place, so the list's identity and this week's Monday say when the
  // sums are stale (StudyViews.cpp).
  struct SessionFigures;
  SessionFigures& sessionFigures() const;
  const std::map<std::optional<QString>, std::map<QDate, std::int64_t>>& daysByCourse() const;
  mutable std::shared_ptr<SessionFigures> sessionFigures_;
  // A sessions list's minutes as moments and its days per course, which do
  // not change with the week: made beside the list on the store's worker,
  // taken by the list's first figures.
  struct SessionDays;
  static std::shared_ptr<SessionDays> sessionDaysOf(const StoreList<StudySession>& sessions);
  mutable std::shared_ptr<SessionDays> sessionDays_;

  // ==== Focus sessions ======================================================
  // Starting, moving and stopping a session, the choice of its course and
  // its countdown, the one-second ticker with the study rows of the app-only
  // session, and the mirror of the lock core's state. A session runs in the
  // lock core when the last lock state says "nfc", else in the app only.
  // Definitions: FocusControl.cpp, FocusChoice.cpp, FocusTicker.cpp,
  // FocusRows.cpp, LockBridge.cpp, LockBridgeRest.cpp, OtherDevices.cpp.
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
  Future<Done> setRemovalBlock(bool on);
  Future<Done> setFocusFixed(bool fixed);
  void clearFocusStopped();

  // This device's running session (ownSession, with FocusStore above) is the
  // lock core's when it is in use, else the app-only one.
  const std::optional<FocusSession>& appOnlySession() const { return ownSession_; }
  const std::optional<FocusSession>& mirrorSession() const { return mirrorSession_; }
  std::optional<FocusSession> focusSession() const;
  bool focusRunning() const { return ownSession().has_value(); }
  bool zuveziElsewhere() const;
  bool focusCanStart() const;
  std::optional<FocusView> focusView() const;
  std::optional<Course> focusCourse() const;
  std::optional<StoppedNote> focusStopped() const;
  Moment focusNow() const;
  bool capped() const { return capped_; }

  // -- what the study side asks of the focus side --
  // A focus or lock session may be in progress.
  bool inFocus() const;
  std::optional<QString> focusTaskId() const;
  // A task ticked off leaves the running session and the plan.
  void focusTaskDone(const Task& task);
  // After a course was edited: the plan again, and the running session
  // takes the new label.
  Future<Done> courseEdited(const QString& courseId);
  // A running session on no loaded course moves to the default course.
  Future<Done> healFocusCourse();
  // Takes a saved app-only session up again ("sessie", "hartslag").
  void recallFocusSession();

  // -- choice and countdown --
  std::optional<Course> courseOf(const std::optional<QString>& id) const;
  std::vector<Course> activeCourses() const;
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

  const std::optional<QString>& chosenCourseId() const { return chosenCourseId_; }
  const std::optional<QString>& planTaskId() const { return planTaskId_; }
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

  // -- lock bridge --
  const std::optional<ZuveziState>& lockState() const { return lockState_; }
  bool lockInUse() const { return lockState_ && lockState_->nfc; }
  Future<Done> refreshZuvezi();
  void setZuvezi(const std::optional<ZuveziState>& state);
  bool tapSettingsHeld() const;
  QString device() const;
  void setDeviceName(std::optional<QString> name) { deviceName_ = std::move(name); }
  // The lock state as the screens see it: a phone's session mirrored on a
  // computer without the lock core reads as a running lock.
  std::optional<ZuveziState> zuvezi() const;
  // The app's lifecycle, wired by the root: on resume the do-not-disturb
  // sync and a refresh, on hide the sync. Nothing under the test marker.
  void appResumed();
  void appHidden();

  // -- other devices (the live-focus sync calls these) --
  static constexpr std::chrono::hours kOthersWithin{24};
  Future<Done> setOtherSessions(const std::vector<FocusSession>& sessions, const std::set<QString>& gone = {});
  void othersRead();
  void othersStale();
  bool othersFresh() const { return othersFresh_; }
  Future<Done> syncFollow();
  std::optional<FocusSession> followLead() const;
  std::vector<FreedSession> followStops() const;
  Future<Done> forgetFreed(const std::set<QString>& running);
  Future<Done> stopFromElsewhere(const QString& sessionId, Moment at);
  std::set<QString> adoptedToday() const;
  // A take-over call in flight.
  bool adopting() const { return adopting_.has_value(); }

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
  StopResult endOwn(std::optional<Moment> at = std::nullopt, bool hold = false, bool keep = true);
  void dropOwn();
  void noteStopped(int minutes, std::optional<QString> course);
  std::optional<QString> courseLabel(const std::optional<QString>& courseId,
                                     const std::optional<QString>& stored) const;
  IdName coursePair(const std::optional<QString>& id) const;
  bool taskOfOtherCourse(const std::optional<QString>& taskId, const QString& courseId) const;

  void choose(const std::optional<QString>& courseId);
  void setPlanTask(const std::optional<Task>& task);
  Future<Done> pushPlan();
  Future<Done> setFocusModeNow(bool countdown, std::optional<int> minutes, bool once);
  void setBlock(int minutes);
  void writeOneOff();
  void watchOneOff(const ZuveziState& state);
  std::optional<Course> namedFocus() const;

  void syncTicker();
  void checkOwn();
  bool wasAway(const FocusSession& session, Moment now);
  bool awayLimitApplies() const;
  void checkMirror();
  bool endedInStudy(const FocusSession& session) const;
  bool takenOver(const FocusSession& session) const;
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
  Future<bool> saveOnce(const Json& row);
  Json checked(const Json& row) const;
  std::vector<Json> waitingBlocks() const;
  std::optional<QString> courseIdFor(const std::optional<QString>& courseId) const;
  std::optional<QString> taskIdOf(const std::optional<QString>& taskId) const;
  Future<bool> updateStudyRow(const QString& id, const Json& values);
  bool studyReady() const;
  Future<Done> storeLockSessions(std::vector<ZuveziSession> sessions);
  void armTicker();
  void disposeFocus();
  void afterFocusLoad();

  Future<Done> refreshOnce();
  void applyZuvezi(const ZuveziState& state);
  void armRoutineEnd(const ZuveziState& state);
  void startPoll();
  void watchTagSwitch(const ZuveziState& state);
  Future<Done> applyTagSwitch();
  Future<Done> adopt(const FocusSession& session);
  void rememberAdopted(const QString& id);
  void showOthers(const std::vector<FocusSession>& kept);

  std::optional<ZuveziState> lockState_;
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

  std::optional<Future<Done>> refreshing_;
  bool refreshAgain_ = false;
  std::optional<QString> deviceName_;
  TimerId routineEndTimer_ = 0;
  TimerId pollTimer_ = 0;
  std::optional<Moment> signalledStart_;
  bool othersFresh_ = false;
  std::optional<std::string> followSent_;
  bool followBusy_ = false;
  std::optional<Future<Done>> adopting_;
  // ==== end of focus sessions ===============================================
};

}  // namespace vamsu::app
