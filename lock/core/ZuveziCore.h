#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lock/core/AppEntries.h"
#include "lock/core/Breaks.h"
#include "lock/core/EmergencyStop.h"
#include "lock/core/Following.h"
#include "lock/core/LockNames.h"
#include "lock/core/LockPlanning.h"
#include "lock/core/LockState.h"
#include "lock/core/MealTable.h"
#include "lock/core/NextSession.h"
#include "lock/core/Outcome.h"
#include "lock/core/PlanningLink.h"
#include "lock/core/Selection.h"
#include "lock/core/SessionEnd.h"
#include "lock/core/SessionLife.h"
#include "lock/core/SessionStore.h"
#include "lock/core/Taps.h"
#include "lock/core/Touchpoints.h"
#include "lock/core/TrustedTime.h"
#include "lock/core/WeeklyRoutines.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/time/Date.h"
#include "platform/boot/BootClock.h"
#include "platform/json/JsonFwd.h"
#include "platform/prefs/PrefValue.h"
#include "platform/time/Clock.h"

namespace vamsu::lock {

// The lock engine: one per process (`sharedCore`, with the process's
// planning). It keeps no session in memory; a lock session is only its keys
// in the lock preferences, reread by every operation, so it outlives the
// process that started it.
//
// The engine is made of parts, each with the keys it owns and the narrow
// references it works through, made in the order below: a part knows only
// the parts above it, so none waits for a later one. The planning comes
// first: it is given to the engine when the engine is made and needs nothing
// of it. This class makes the parts and passes the lock channel's entries on
// to them; it keeps nothing of its own.
//
// Operations run on the UI thread. The preferences may also be read and
// written from other threads (the notification planning does); each key is
// read and written whole, and the last writer of a key wins.
class ZuveziCore {
 public:
  // An engine over the lock preferences, planned by the given planning,
  // which works on the same preferences. The preferences, the clocks and
  // the planning must outlive the engine.
  ZuveziCore(ZuveziDefaults& preferences, const Clock& clock, const BootClock& boot, LockPlanning& planning);
  // An engine over a preferences file of its own; tests make their own,
  // with a planning of theirs.
  ZuveziCore(QString preferencesFile, const Clock& clock, const BootClock& boot, LockPlanning& planning);
  // An engine without a planning: nothing is armed, shielded or noticed,
  // and no weekly routine locks. For a process that only reads or changes
  // the stored session.
  ZuveziCore(QString preferencesFile, const Clock& clock, const BootClock& boot);
  ZuveziCore(const ZuveziCore&) = delete;
  ZuveziCore& operator=(const ZuveziCore&) = delete;

  using Outcome = lock::Outcome;
  using Begin = SessionLife::Begin;
  using FollowStop = Following::FollowStop;
  using EmergencyPoint = EmergencyStop::EmergencyPoint;
  using EmergencyPreview = EmergencyStop::EmergencyPreview;
  using EmergencyResult = EmergencyStop::EmergencyResult;
  using RoutineRefusal = WeeklyRoutines::RoutineRefusal;
  using PairedTest = Touchpoints::PairedTest;

  // Whether a camera touchpoint is paired. False until the lock channel's
  // registration installs the camera pairing's test.
  static bool cameraPaired();
  static void setCameraPaired(PairedTest test);
  static std::string_view refusalText(RoutineRefusal refusal);

  // --- The lock channel's entries, each passed on to its part.

  Date trustedNow();

  void suggest(std::optional<std::string> id, std::optional<std::string> name, std::optional<Date> until,
               std::optional<std::string> fallbackId, std::optional<std::string> fallbackName);
  void setPlanTask(std::optional<std::string> id, std::optional<std::string> name, std::optional<Date> until,
                   Date now);

  Outcome tap(Date now, const std::optional<std::string>& device = std::nullopt,
              const std::optional<QByteArray>& uid = std::nullopt,
              const std::optional<std::string>& stuk = std::nullopt);
  std::optional<Outcome> tapOutAfterChoice(Date now);
  std::optional<std::string> chooseAppTap(bool on, bool strict, Date now);
  std::optional<std::string> pointStuk(const std::string& code);

  std::optional<Outcome> startBreak(std::int64_t minutes, Date now);
  bool tableMore(Date now);
  std::optional<Outcome> tableDone(Date now);
  void forgetTableResult();

  std::optional<EmergencyPreview> emergencyPreview(Date now);
  std::optional<EmergencyResult> emergencyStop(Date now);
  void setParentMode(bool on);

  bool configure(std::optional<std::int64_t> block, std::optional<std::int64_t> pause, std::optional<End> end,
                 std::optional<bool> fixed, Date now);
  void keepGoing();
  void setPlanBlock(std::int64_t block, std::optional<std::int64_t> pause);
  std::optional<Outcome> startFromApp(std::optional<IdAndName> course, std::optional<IdAndName> task,
                                      std::optional<std::string> id, std::optional<Date> begin, bool locked,
                                      bool soft, Date now);
  std::optional<Outcome> lockFromApp(Date now);
  bool adopt(const std::string& id, Date begin, std::optional<Date> part, std::int64_t block,
             std::optional<std::int64_t> pause, const IdAndName& course, const IdAndName& task, Date now);
  void setCourse(std::optional<std::string> id, std::optional<std::string> name, std::optional<IdAndName> task,
                 Date now);
  std::optional<Outcome> resumeFromApp(Date now);
  std::optional<Outcome> stopFromApp(Date now);
  PrefList pendingSessions() const;
  void removeSessions(const std::vector<std::string>& ids);

  Json state(Date now);

  void follow(const std::optional<Lead>& lead, std::optional<Date> now);
  void applyLead(std::optional<Date> now);
  bool forgetFreed(const std::set<std::string>& unlessLive, Date now);
  bool remoteStop(const std::string& session, Date at, Date now);

  std::vector<Routine> routines() const;
  std::optional<RoutineRefusal> saveRoutines(const std::vector<Routine>& next, Date now);
  std::optional<RoutineRefusal> changeRoutine(std::int64_t index, const Routine& routine, Date now);
  std::optional<RoutineRefusal> removeRoutine(std::int64_t index, Date now);
  std::optional<RoutineRefusal> setRoutine(std::int64_t index, bool on, Date now);

  FamilyActivitySelection selection();
  std::optional<std::string> choose(const FamilyActivitySelection& chosen, Date now);

  QFuture<void> nextPlanning();
  void ensureScheduled(Date now);
  std::optional<RoutineLock> routineLock(Date now);

 private:
  // The preferences when the engine opened them itself.
  std::unique_ptr<ZuveziDefaults> ownDefaults_;

 public:
  // --- The parts, in the order they are made.

  // The app group's lock preferences: the whole lock state, shared with the
  // planning.
  ZuveziDefaults& defaults;
  // The road to the lock planning given to the engine, and the activities
  // the engine arms.
  PlanningLink planning;
  // The trusted now: "zuvezi.klok." anchor and skew.
  TrustedTime trusted;
  // The running session rebuilt from its keys, and its breaks.
  SessionStore running;
  // The course and task of the next session.
  NextSession next;
  // The recent, paired and deactivated touchpoints and the app-tap mode.
  Touchpoints touchpoints;
  // The apps and websites to lock.
  Selection selected;
  // Finishing a session, and the records it leaves for the app side.
  SessionEnd ending;
  // Taking a break and ending it.
  Breaks breaks;
  // Beginning a session, locking and unlocking it, carrying out decisions.
  SessionLife life;
  // A meal at the table.
  MealTable meal;
  // A lock followed from another device, and stops reported from there.
  Following followed;
  // The emergency stop and parent mode.
  EmergencyStop emergency;
  // The weekly routines as the app side changes them.
  WeeklyRoutines weekly;
  // What the app side asks without a touch.
  AppEntries app;
  // What a touch means.
  Taps taps;
  // The state map for the app side.
  LockState lockState;

 private:
  ZuveziCore(std::unique_ptr<ZuveziDefaults> own, ZuveziDefaults* shared, const Clock& clock, const BootClock& boot,
             LockPlanning* planning);
};

}  // namespace vamsu::lock
