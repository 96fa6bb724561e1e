#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/boot/BootClock.h"
#include "lock/core/Date.h"
#include "lock/core/ZuveziDefaults.h"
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

  // Whether a weekly routine locks at a moment. The routines install it;
  // until then no routine ever locks.
  using RoutineLockTest = bool (*)(const ZuveziCore&, Date);
  void setRoutineLockTest(RoutineLockTest test) { routineLockTest_.store(test); }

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

  // The paired touchpoints as last read: the stored list and its decoded
  // entries. The notification planning reads it off the UI thread.
  std::optional<std::pair<PrefList, std::vector<PrefMap>>> pairedCache;
  std::mutex pairedLock;  // guards pairedCache

  std::mutex planningLock;  // guards the running planning task

 private:
  ZuveziCore();

  bool routineLocks(Date now) const;

  const Clock& clock_;
  const BootClock& boot_;
  std::atomic<RoutineLockTest> routineLockTest_{nullptr};
};

}  // namespace vamsu::lock
