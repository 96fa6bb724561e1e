#pragma once

#include "lock/time/Date.h"
#include "platform/json/JsonFwd.h"

namespace vamsu::lock {

class Following;
class MealTable;
class PlanningLink;
class Selection;
class SessionEnd;
class Touchpoints;
class ZuveziDefaults;

// The whole lock state as the one map the lock channel hands the app side:
// `nlohmann::ordered_json`, every moment whole milliseconds in a
// floating-point number, minutes and counts integers. It only reads, after
// finishing an overdue session and settling the routines.
class LockState {
 public:
  LockState(ZuveziDefaults& defaults, Touchpoints& touchpoints, Selection& selection, SessionEnd& ending,
            MealTable& meal, Following& following, PlanningLink& planning);
  LockState(const LockState&) = delete;
  LockState& operator=(const LockState&) = delete;

  Json state(Date now);
  bool islandTimer() const;

 private:
  ZuveziDefaults& defaults_;
  Touchpoints& touchpoints_;
  Selection& selection_;
  SessionEnd& ending_;
  MealTable& meal_;
  Following& following_;
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
