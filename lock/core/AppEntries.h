#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lock/core/NextSession.h"
#include "lock/core/Outcome.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/rules/End.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class Breaks;
class PlanningLink;
class Selection;
class SessionEnd;
class SessionLife;
class Touchpoints;

// What the app side asks of the lock without a touch: the defaults for the
// next session ("zuvezi.blok", "zuvezi.pauze", "zuvezi.einde.", "zuvezi.vast"),
// starting, locking, taking over and stopping sessions, and their course and
// task.
class AppEntries {
 public:
  AppEntries(ZuveziDefaults& defaults, Touchpoints& touchpoints, Selection& selection, SessionEnd& ending,
             Breaks& breaks, SessionLife& life, PlanningLink& planning);
  AppEntries(const AppEntries&) = delete;
  AppEntries& operator=(const AppEntries&) = delete;

  // The next session's block, pause, end and fixed flag; false when a held
  // lock refused a change of its end or fixed flag.
  bool configure(std::optional<std::int64_t> block, std::optional<std::int64_t> pause, std::optional<End> end,
                 std::optional<bool> fixed, Date now);
  void keepGoing();
  void setPlanBlock(std::int64_t block, std::optional<std::int64_t> pause);
  std::optional<Outcome> startFromApp(std::optional<IdAndName> course, std::optional<IdAndName> task,
                                      std::optional<std::string> id, std::optional<Date> begin, bool locked,
                                      bool soft, Date now);
  std::optional<Outcome> lockFromApp(Date now);
  // Takes over a session the app side began elsewhere; whether it did.
  bool adopt(const std::string& id, Date begin, std::optional<Date> part, std::int64_t block,
             std::optional<std::int64_t> pause, const IdAndName& course, const IdAndName& task, Date now);
  void setCourse(std::optional<std::string> id, std::optional<std::string> name, std::optional<IdAndName> task,
                 Date now);
  std::optional<Outcome> resumeFromApp(Date now);
  std::optional<Outcome> stopFromApp(Date now);

 private:
  static void planBlockChanges(const ZuveziDefaults::Snapshot& stored, std::int64_t block,
                               std::optional<std::int64_t> pause, ZuveziDefaults::Changes& changes);

  ZuveziDefaults& defaults_;
  Touchpoints& touchpoints_;
  Selection& selection_;
  SessionEnd& ending_;
  Breaks& breaks_;
  SessionLife& life_;
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
