#pragma once

#include <optional>
#include <string>

#include "lock/core/Outcome.h"
#include "lock/core/ZuveziDefaults.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class PlanningLink;
class SessionEnd;

// A meal at the table: a session begun with a table code, which runs 130
// minutes, grows by 30 at a time up to 240, asks 10 minutes before its end
// whether the user is still there, and leaves its result for the app side.
class MealTable {
 public:
  MealTable(ZuveziDefaults& defaults, SessionEnd& ending, PlanningLink& planning);
  MealTable(const MealTable&) = delete;
  MealTable& operator=(const MealTable&) = delete;

  // The meal goes on 30 more minutes, up to 240 in all.
  bool tableMore(Date now);
  std::optional<Outcome> tableDone(Date now);
  void forgetTableResult();
  std::optional<std::string> tableCode() const;
  // When to ask whether the user is still at the table.
  std::optional<Date> tableAskAt() const;
  static std::optional<Date> tableAskAt(const ZuveziDefaults::Snapshot& stored);

 private:
  ZuveziDefaults& defaults_;
  SessionEnd& ending_;
  PlanningLink& planning_;  // moves the end of the meal
};

}  // namespace vamsu::lock
