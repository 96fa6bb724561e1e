#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lock/core/ZuveziDefaults.h"
#include "lock/rules/ZuveziRules.h"
#include "lock/time/Date.h"
#include "platform/prefs/PrefValue.h"

namespace vamsu::lock {

class PlanningLink;
class TrustedTime;

// Ending a session and the records it leaves for the app side: finished
// sessions wait in "zuvezi.sessies", one record per local day, until the app
// side confirms them; a meal's result waits in "zuvezi.tafel.klaar".
class SessionEnd {
 public:
  using Snapshot = ZuveziDefaults::Snapshot;
  using Changes = ZuveziDefaults::Changes;

  SessionEnd(ZuveziDefaults& defaults, TrustedTime& trusted, PlanningLink& planning);
  SessionEnd(const SessionEnd&) = delete;
  SessionEnd& operator=(const SessionEnd&) = delete;

  // Ends the session at now; with keep, records it and answers its focus
  // minutes, else answers 0. Nothing happens without a session. Reads the
  // trusted clock for the shield itself, while the session still holds.
  std::int64_t finish(Date now, bool early, bool keep);
  // Ends an overdue session at the moment it should have ended.
  void recover(Date now);
  // Records the time between from and to, one record per local day.
  void record(Date from, Date to, bool early);

  // The records waiting for the app side; none when the list is not one of
  // records.
  PrefList pendingSessions() const;
  void removeSessions(const std::vector<std::string>& ids);

  // The records of from..to, joined to another operation's single write.
  static void recordChanges(const Snapshot& stored, const Session& session, const ZuveziRules& rules, Date from,
                            Date to, bool early, Changes& changes);

 private:
  ZuveziDefaults& defaults_;
  TrustedTime& trusted_;
  // Told to lower the shield, stop the activities and drop the signals.
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
