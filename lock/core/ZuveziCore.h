#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/boot/BootClock.h"
#include "lock/time/Date.h"
#include "lock/core/LockPlanning.h"
#include "lock/core/Outcome.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/rules/Routine.h"
#include "lock/rules/ZuveziRules.h"
#include "lock/screentime/FamilyActivitySelection.h"
#include "platform/json/JsonFwd.h"
#include "platform/prefs/PrefValue.h"
#include "platform/time/Clock.h"

namespace vamsu::lock {

// A course or a task as the app side names it; either half may be missing.
struct IdAndName {
  std::optional<std::string> id;
  std::optional<std::string> name;
  bool operator==(const IdAndName&) const = default;
};

// The lock engine: one per process. It keeps no session in memory; a lock
// session is only its keys in the lock preferences, reread by every
// operation, so it outlives the process that started it.
//
// Operations run on the UI thread. The preferences may also be read and
// written from other threads (the notification planning does); each key is
// read and written whole, and the last writer of a key wins.
class ZuveziCore {
 public:
  // The one engine of this process, made on first use, also when several
  // threads ask at once. It is never destroyed.
  static ZuveziCore& shared();

  // An engine over the given preferences file and clocks; tests make their
  // own. The clocks must outlive the engine.
  ZuveziCore(QString preferencesFile, const Clock& clock, const BootClock& boot);
  ZuveziCore(const ZuveziCore&) = delete;
  ZuveziCore& operator=(const ZuveziCore&) = delete;

  // Whether a camera touchpoint is paired. False until the lock channel's
  // registration installs the camera pairing's test.
  using PairedTest = bool (*)();
  static bool cameraPaired();
  static void setCameraPaired(PairedTest test);

  // Installs the lock planning, once, before the engine is used; it must
  // outlive the engine. Without it nothing is armed, shielded or noticed,
  // and no weekly routine locks.
  void setPlanning(LockPlanning* planning) { planning_.store(planning); }

  using Outcome = lock::Outcome;

  // --- The time every entry of the lock core works with.

  // The wall clock while nothing is locked or while it agrees with the time
  // measured since the stored anchor; the measured time when the wall clock
  // was moved during a lock. Keeps the anchor and the skew in the store.
  Date trustedNow();

  // Whether the skew or the time zone changed since the schedules were
  // last planned.
  bool clockMoved() const;

  // --- The course and task of the next session.

  void suggest(std::optional<std::string> id, std::optional<std::string> name,
               std::optional<Date> until, std::optional<std::string> fallbackId,
               std::optional<std::string> fallbackName);
  // Without an until the task holds until the coming local midnight.
  void setPlanTask(std::optional<std::string> id, std::optional<std::string> name,
                   std::optional<Date> until, Date now);
  // The suggested course while its time holds; none without an until.
  std::optional<IdAndName> chosenCourse(Date now) const;
  // The suggestion while it holds (or when it has no end), else the fallback.
  IdAndName planCourse(Date now) const;
  IdAndName planTask(Date now) const;

  // --- The running session, rebuilt from its keys at every call.

  // None unless a session is active with a start.
  std::optional<Session> session() const;
  // The running session's rules, else the planned ones.
  ZuveziRules rules() const;
  // The rules for the next session, from the defaults; never a release rule.
  ZuveziRules planRules() const;
  std::optional<Date> start() const;
  std::optional<Date> stopAsked() const;
  std::optional<Date> partStart() const;
  // The breaks taken; entries that are not [from, until] with until later
  // than from are skipped.
  std::vector<Break> breaks() const;
  // Keeps the breaks that last; removes the key when none do.
  void saveBreaks(const std::vector<Break>& breaks);

  // --- The life cycle of a session. Each takes its now from the caller.

  // How a session begins. No course or task means the planned one; no id a
  // new one; a table code makes it a meal-table session.
  struct Begin {
    std::optional<Date> at = std::nullopt;  // the start; none: now
    bool locked = false;
    std::string source = {};                // "tik" or "app"
    bool tapped = false;                    // a touch started it
    std::optional<IdAndName> course = std::nullopt;
    std::optional<IdAndName> task = std::nullopt;
    std::optional<std::string> id = std::nullopt;
    std::optional<std::string> table = std::nullopt;
  };
  // The caller has made sure no session runs.
  void begin(Date now, const Begin& how);
  void lockOn(Date now);
  // Reads the trusted clock itself.
  void lockOff();
  // Carries out a decision of the rules and names its result.
  Outcome apply(const Decision& decision, Date now);
  // Frees a routine lock, and the session with it when a stop is given.
  Outcome release(const std::optional<Decision>& stop, Date now);
  // Ends the break that runs at now.
  void resume(Date now);
  // Keeps the running session's block and pause when the defaults change.
  void freezeSessionLength();
  // Ends an overdue session at the moment it should have ended.
  void recover(Date now);
  // Ends the session at now; with keep, records it and answers its focus
  // minutes, else answers 0. Nothing happens without a session.
  std::int64_t finish(Date now, bool early, bool keep);
  // Records the time between from and to, one record per local day.
  void record(Date from, Date to, bool early);

  // --- The selection to lock.

  // The stored selection, or the older per-touchpoint ones merged, or none.
  FamilyActivitySelection selection();
  // Returns false when the file could not be written.
  bool setSelection(const FamilyActivitySelection& selection);
  bool hasSelection();
  // Something to shield, within the limits of 50 apps and 50 websites.
  bool canShield();
  // Merges the older per-touchpoint selections into one, once.
  std::optional<FamilyActivitySelection> adoptPointSelections();
  // Replaces the selection, or only adds to it while a lock holds. A refusal
  // ("teveelApps", "teveelSites") or "toevoegen" when stored items were kept.
  std::optional<std::string> choose(const FamilyActivitySelection& chosen, Date now);


  // --- Following a lock that runs on another device.

  // The device word of the followed lock while it is applied here.
  std::optional<std::string> following() const;
  // The stored followed session; none when missing or unreadable.
  std::optional<Lead> lead() const;
  // Stores the followed session, or clears it without one, and applies it.
  // A lead is always stored: text that is not UTF-8 is replaced.
  void follow(const std::optional<Lead>& lead, std::optional<Date> now);
  // Applies the stored followed session to the follow store and its
  // activity; without a moment at the trusted now.
  void applyLead(std::optional<Date> now);
  // Keeps only the freed marks of sessions that still run elsewhere and
  // hold; whether any was dropped.
  bool forgetFreed(const std::set<std::string>& unlessLive, Date now);
  // Ends the own session when another device stopped the same shared
  // session at `at`; whether it acted.
  bool remoteStop(const std::string& session, Date at, Date now);
  struct FollowStop {
    std::string session;
    Date at;
    bool operator==(const FollowStop&) const = default;
  };
  std::vector<FollowStop> followStops() const;
  std::set<std::string> followFreedIds() const;
  // The id under which the own session is known to the other devices.
  std::optional<std::string> sharedSessionId() const;
  // The end of the follow activity's interval.
  void followEnded(Date now);

  // --- Taps and touchpoints.

  // One tap of a touchpoint: the stored session, a followed lock and the
  // routine lock decide what it means. The camera passes no code, UID or kind.
  Outcome tap(Date now, const std::optional<std::string>& device = std::nullopt,
              const std::optional<QByteArray>& uid = std::nullopt,
              const std::optional<std::string>& stuk = std::nullopt);
  // 12 symbols of the touchpoint alphabet; a table code begins with "zt".
  static bool isTouchpointCode(std::string_view code);
  static bool isTableCode(std::string_view code);
  // The paired touchpoints as stored.
  std::vector<PrefMap> paired();
  // The touchpoints the device knows: recent, then paired, each code once,
  // deactivated ones left out.
  std::vector<PrefMap> known();
  // Keeps the touchpoint at the head of the recent ones, at most 20.
  void remember(const std::string& code, const std::optional<QByteArray>& uid,
                const std::optional<std::string>& stuk, Date now);
  bool isDeactivated(const std::string& code, const std::optional<QByteArray>& uid) const;
  // The kind of a known touchpoint; "blok", "pas" or "sleutelhanger".
  std::optional<std::string> pointStuk(const std::string& code);
  static std::optional<std::string> stuk(const PrefValue* value);
  std::string pointName(const std::string& code);
  AppTap appTapMode() const;
  // Switches touching from the app; a refusal ("tikpunt", "opSlot") or none.
  std::optional<std::string> chooseAppTap(bool on, bool strict, Date now);
  // When the choice between a break and stopping was offered in this session.
  std::optional<Date> choiceAt() const;
  // Stops the session as the touch-out that waited for that choice.
  std::optional<Outcome> tapOutAfterChoice(Date now);

  // --- Breaks, meals at the table and the emergency stop.

  std::optional<Outcome> startBreak(std::int64_t minutes, Date now);
  // The meal goes on 30 more minutes, up to 240 in all.
  bool tableMore(Date now);
  std::optional<Outcome> tableDone(Date now);
  void forgetTableResult();
  std::optional<std::string> tableCode() const;
  // When to ask whether the user is still at the table.
  std::optional<Date> tableAskAt() const;

  struct EmergencyPoint {
    std::string id;
    std::string name;
    std::int64_t turn = 0;
    bool operator==(const EmergencyPoint&) const = default;
  };
  struct EmergencyPreview {
    std::optional<std::string> known;
    std::vector<EmergencyPoint> points;
    bool operator==(const EmergencyPreview&) const = default;
  };
  struct EmergencyResult {
    std::int64_t minutes = 0;
    std::optional<std::string> course;
    std::int64_t turn = 0;
    std::vector<std::string> lost;
    bool session = false;
    std::optional<Date> relock;
    bool operator==(const EmergencyResult&) const = default;
  };
  std::optional<EmergencyPreview> emergencyPreview(Date now);
  std::optional<EmergencyResult> emergencyStop(Date now);
  void setParentMode(bool on);

  // --- What the app asks of the lock.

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
  PrefList pendingSessions() const;
  void removeSessions(const std::vector<std::string>& ids);
  std::optional<Outcome> resumeFromApp(Date now);
  std::optional<Outcome> stopFromApp(Date now);

  // --- The whole lock state for the app side.

  // Finishes an overdue session and settles the routines first.
  Json state(Date now);
  bool islandTimer() const;
  // Never an app extension on this platform.
  static constexpr bool inExtension = false;

  // --- Weekly routines, kept in the lock preferences.

  // Why a change of the routines was refused; the lock channel answers its
  // text ("opSlot", "vol", "ongeldig") under "geweigerd".
  enum class RoutineRefusal { locked, full, invalid };
  static std::string_view refusalText(RoutineRefusal refusal);

  // The stored routines: the first five valid entries, in the user's order.
  std::vector<Routine> routines() const;
  // Replaces the routines, re-arms their activities and settles the shield;
  // none when saved. A refusal leaves every routine key as it was.
  std::optional<RoutineRefusal> saveRoutines(const std::vector<Routine>& next, Date now);
  // Single changes by index; an index out of range changes nothing.
  std::optional<RoutineRefusal> changeRoutine(std::int64_t index, const Routine& routine, Date now);
  std::optional<RoutineRefusal> removeRoutine(std::int64_t index, Date now);
  std::optional<RoutineRefusal> setRoutine(std::int64_t index, bool on, Date now);
  // Why the routines cannot lock: "tikpunt", "apps", "rooster" or "slot".
  std::optional<std::string> routineTrouble(Date now);
  // Whether a touchpoint is there and the selection can be shielded, the
  // two conditions under which a routine may lock at all.
  bool routinesCanLock();

  // --- The lock planning, reached through `LockPlanning`.

  void stopMonitoring();
  void markPlanned();
  void scheduleBlock(std::int64_t n, Date start, Date now);
  void scheduleCap(Date start, Date now);
  void scheduleEnd(Date now);
  void ensureScheduled(Date now);
  void settle(bool session, Date now);
  void settle(Date now, bool signal);
  void pauseRoutines(Date now);
  std::optional<Date> nextRoutineBegin(Date after);
  std::optional<RoutineLock> routineLock(Date now) const;
  void cancelSignals();
  QFuture<void> nextPlanning();
  void syncRoutineSchedules(bool deep);
  Json routineState(Date now);
  void fill(std::string_view store, const FamilyActivitySelection& selection);
  void clear(std::string_view store);
  Shielded shielded();
  bool startMonitoring(std::string_view name, const DeviceActivitySchedule& schedule);
  std::vector<std::string> activities();

  // --- Members the whole lock core works through.

  // The app group's lock preferences.
  ZuveziDefaults defaults;

  // The shields: the session's and routines' own store, seven stores of
  // older versions that are cleared whenever the shield is set, and the
  // store of a lock followed from another device.
  static constexpr std::string_view storeName = "vamsu.zuvezi";
  static constexpr std::array<std::string_view, 7> oldStoreNames{
      "vamsu.zuvezi.1", "vamsu.zuvezi.2", "vamsu.zuvezi.3", "vamsu.zuvezi.4",
      "vamsu.zuvezi.5", "vamsu.zuvezi.6", "vamsu.zuvezi.7"};
  static constexpr std::string_view followStoreName = "vamsu.volg";

  // The activities the engine arms: a session's blocks are the prefix and
  // the block number.
  static constexpr std::string_view blockPrefix = "vamsu.blok.";
  static constexpr std::string_view capName = "vamsu.grens";
  static constexpr std::string_view legacyMidnightName = "vamsu.middernacht";
  static constexpr std::string_view endName = "vamsu.einde";
  static constexpr std::string_view breakName = "vamsu.pauze";
  static constexpr std::string_view followName = "volg.slot";
  // The pending notification that a block begins.
  static constexpr std::string_view blockNotice = "vamsu.blok";

  // The paired touchpoints as last read: the stored list and its decoded
  // entries. The notification planning reads it off the UI thread.
  std::optional<std::pair<PrefList, std::vector<PrefMap>>> pairedCache;
  std::mutex pairedLock;  // guards pairedCache

  std::mutex planningLock;  // guards the running planning task

 private:
  // The planning re-arms the break end when it plans the session again, and
  // registers its own activities the one way the engine does.
  friend class ZuveziPlanning;

  ZuveziCore();

  using Changes = ZuveziDefaults::Changes;
  using Snapshot = ZuveziDefaults::Snapshot;

  // The readers over one snapshot of the preferences, so that an operation
  // reads everything it needs from one version of the file.
  static std::optional<Session> session(const Snapshot& stored);
  static ZuveziRules rules(const Snapshot& stored);
  static ZuveziRules planRules(const Snapshot& stored);
  static std::vector<Break> breaks(const Snapshot& stored);
  static IdAndName planCourse(const Snapshot& stored, Date now);
  static IdAndName planTask(const Snapshot& stored, Date now);

  // The parts of operations that join another operation's single write.
  static void freezeChanges(const Snapshot& stored, Changes& changes);
  static void recordChanges(const Snapshot& stored, const Session& session, const ZuveziRules& rules,
                            Date from, Date to, bool early, Changes& changes);
  static void clearSession(Changes& changes);
  static void breaksChanges(const std::vector<Break>& breaks, Changes& changes);
  static void planBlockChanges(const Snapshot& stored, std::int64_t block, std::optional<std::int64_t> pause,
                               Changes& changes);

  // Following: marks the followed session freed here; drops expired marks;
  // arms or clears the follow activity for the next boundary.
  void freeFollow(Date now);
  void pruneFreed(Date now);
  void planFollow(std::optional<Date> next, Date now);
  // Arms the end of the running break.
  void scheduleBreakEnd(Date now);
  // Registers the activity for from..until (trusted time) with the centre,
  // on the device clock shifted by the stored skew; a refusal sets
  // "zuvezi.planFout". Every activity of the engine is armed this way.
  void arm(std::string_view name, Date from, Date until, Date now);
  // The touchpoint an emergency stop is charged to.
  std::optional<std::string> emergencyTarget();
  std::optional<std::string> sharedSessionId(const Snapshot& stored) const;

  // The planning task: queued, and nobody waits for it.
  void startPlanning();
  void stopActivity(std::string_view name);
  void removePendingNotice(std::string_view id);
  LockPlanning* planning() const { return planning_.load(); }

  const Clock& clock_;
  const BootClock& boot_;
  std::atomic<LockPlanning*> planning_{nullptr};
};

}  // namespace vamsu::lock
