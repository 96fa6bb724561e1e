#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/data/focusmodel/FocusBreak.h"
#include "app/data/focusmodel/FocusPhase.h"
#include "app/data/focusmodel/FocusSwitch.h"
#include "app/data/focusmodel/FocusView.h"
#include "app/data/focusmodel/Moment.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// A session record that cannot be read: a device or source of the wrong
// kind, or a moment outside the representable range. Callers treat the
// record as holding no session.
class FocusJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An (id, name) pair that replaces both fields of a course or a task.
struct IdName {
  std::optional<QString> id;
  std::optional<QString> name;
};

// What `FocusSession::copyWith` replaces; a field left empty keeps its value.
struct FocusChanges {
  std::optional<Moment> beat{};
  std::optional<IdName> course{};
  std::optional<bool> mine{};
  std::optional<Moment> partStart{};
  std::optional<IdName> task{};
};

// One focus session: the app-only session of this device, the one read from
// the lock state, or one mirrored from another device. A record never
// changes; every question about it takes the moment "now" from the caller.
struct FocusSession {
  bool table = false;               // meal-table session (lock only)
  std::vector<FocusBreak> breaks;   // manual breaks, in the order taken
  QString id;
  Moment start;
  std::int64_t block = 0;           // minutes; 0: no block rhythm
  std::int64_t pause = 0;           // minutes after each block; 0 without blocks
  QString device = QStringLiteral("mac");  // "mac", "iphone" or "ipad"
  bool mine = true;                 // runs on this device
  QString source = QStringLiteral("app");  // "app" or "tik"
  std::optional<QString> courseId;
  std::optional<QString> courseName;
  std::optional<QString> taskId;
  std::optional<QString> taskName;
  std::optional<Moment> partStart;  // begin of the part after a course switch
  bool slot = false;                // apps and sites are locked
  std::optional<Moment> lockedSince;
  std::optional<Moment> lastTap;
  std::optional<QString> lastTapKind;  // "start" or "slot"
  std::optional<Moment> appStart;
  bool soft = false;
  bool strict = false;
  std::optional<Moment> stopAskedAt;
  std::optional<Moment> freeAt;     // held by touch until then
  std::optional<Moment> stopAt;     // countdown end
  bool fixed = true;                // a countdown may not be stopped early in the app
  std::optional<Moment> beat;       // last heartbeat of another Mac's session

  bool operator==(const FocusSession&) const = default;

  // Rhythm and counted time.
  FocusPhase phaseAt(Moment t) const;
  std::optional<FocusBreak> breakAt(Moment t) const;
  Duration focusAt(Moment t) const;
  Moment clockStart(Moment t) const;
  FocusView viewAt(Moment t) const;
  std::vector<FocusSwitch> switches(Moment from, Moment to) const;
  QString switchTitle(const FocusSwitch& change, const QString& courseName = {}) const;
  std::int64_t minutesBetween(Moment a, Moment b) const;
  // Whole minutes of a duration: its whole seconds / 60, halves away from zero.
  static std::int64_t minutes(Duration d);
  Moment splitPoint(Moment t) const;
  Moment capStop() const;

  // Whether touches hold the session.
  bool tikDevice() const;
  bool heldAt(Moment t) const;
  bool countdownHeldAt(Moment t) const;
  bool tapOnlyAt(Moment t) const;

  FocusSession copyWith(const FocusChanges& changes) const;

  Json toJson() const;
  // Nothing without a usable "id", "start" or "blok"; throws FocusJsonError
  // for a record that cannot be read.
  static std::optional<FocusSession> fromJson(const Json& map, bool mine = true);

 private:
  std::int64_t blockMinutes() const;
  std::int64_t pauseMinutes() const;
  Duration cycle() const;
  Duration breaksUpTo(Moment t) const;
  FocusPhase rhythmPhaseAt(Moment t) const;
  std::int64_t elapsedSeconds(Moment t) const;
  static Duration left(Moment a, Moment b);
};

}  // namespace vamsu::app
