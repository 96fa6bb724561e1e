#pragma once

#include <QString>

#include <optional>
#include <set>
#include <vector>

#include "app/data/focusmodel/FocusBreak.h"
#include "app/data/focusmodel/FocusSession.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/routines/Routine.h"
#include "app/data/routines/RoutineLock.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// What is locked while the apps are locked.
struct LockCounts {
  int apps = 0;
  int categories = 0;
  int sites = 0;
  bool operator==(const LockCounts&) const = default;
};

// A session of another device that this device's lock let go.
struct FreedSession {
  Moment at;
  QString session;
  bool operator==(const FreedSession&) const = default;
};

// The last meal at the table, until it has been shown.
struct TableResult {
  std::optional<QString> code;
  std::optional<Moment> end;
  int minutes = 0;
  std::optional<Moment> start;
  bool operator==(const TableResult&) const = default;
};

// The app side's read-only mirror of the lock core's state map. Reading is
// forgiving: a missing value or one of another kind gives the field's
// default, except "toestemming", "geweigerd" and "volg", which must be
// strings or null (ZuveziTypeError otherwise). A state never changes; the
// store replaces it.
struct ZuveziState {
  bool active = false;
  bool nfc = false;  // the lock core is in use on this device
  bool camera = false;
  bool stepsSeen = false;
  QString permission = QStringLiteral("open");
  int apps = 0;
  int categories = 0;
  int sites = 0;
  int block = 50;
  int pause = 10;
  std::optional<int> planBlock;
  std::optional<QString> endKind;
  int endMinutes = 0;
  bool planFixed = false;
  bool fixed = true;
  std::optional<QString> refused;
  bool canLock = false;
  bool canLockWithout = false;
  bool hasPoint = true;
  std::optional<int> points;
  bool chooseAgain = false;
  bool islandTimer = true;
  bool withoutPoint = false;
  bool outNeedsPoint = false;
  bool removalBlock = false;
  bool dnd = false;
  std::optional<bool> dndAccess;
  bool dndAvailable = true;
  std::optional<Moment> start;
  std::optional<Moment> stopAskedAt;
  std::optional<QString> courseId;
  std::optional<QString> course;
  std::optional<QString> taskId;
  std::optional<QString> task;
  std::optional<QString> sessionId;
  std::optional<QString> source;
  std::optional<Moment> partStart;
  bool locked = false;
  std::optional<Moment> lockedSince;
  std::optional<Moment> lastTap;
  std::optional<QString> lastTapKind;
  std::optional<Moment> appStart;
  bool soft = false;
  bool strict = false;
  std::optional<Moment> releaseAt;
  std::optional<Moment> stopAt;
  std::optional<LockCounts> onLock;  // none during a break
  std::vector<FocusBreak> breaks;
  bool canBreak = false;
  bool breakAfterTap = false;
  std::optional<QString> followDevice;
  std::vector<FreedSession> followFreed;
  bool table = false;
  std::optional<QString> tableCode;
  std::optional<Moment> tableAskAt;
  std::optional<TableResult> tableResult;
  std::vector<Routine> routines;
  std::optional<RoutineLock> routineLock;
  std::optional<QString> routineError;
  // The browsers that could run TIRLU's extension but never did ("Firefox"):
  // there locked websites stay open. Only this computer's lock sends it.
  std::vector<QString> browsersWithoutExtension;

  // Sets the platform flags first, whatever the map holds.
  static ZuveziState fromMap(const Json& map);

  // The platform of the last state map read, by anyone: "mac" was true;
  // "camera" was true on a device that is no Mac. Both false before the
  // first read.
  static bool onMac();
  static bool onPad();
  // Back to before the first read (for tests).
  static void resetPlatform();

  // The app may lock a session itself.
  bool locksFromApp() const { return canLock || (canLockWithout && planHasEnd()); }
  // The plan ends the session after a number of minutes.
  bool planHasEnd() const { return endKind == QStringLiteral("af") && endMinutes > 0; }
  // Touching in from the app without a touchpoint is on.
  bool appTapOn() const;
  std::set<QString> followFreedIds() const;
  bool allowed() const { return permission == QStringLiteral("ja"); }

  // The running session of the lock core as a focus session; none unless
  // a session is active and has a start.
  std::optional<FocusSession> session(bool mine = true) const;

  bool operator==(const ZuveziState&) const = default;
};

}  // namespace vamsu::app
