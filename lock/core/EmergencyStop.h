#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lock/time/Date.h"

namespace vamsu::lock {

class PlanningLink;
class SessionEnd;
class Touchpoints;
class ZuveziDefaults;

// The emergency stop: the lock ends without a touch, charged to a
// touchpoint ("zuvezi.nood" counts the stops), whose third stop deactivates
// it; in parent mode ("zuvezi.oudermodus") the counts are charged too.
class EmergencyStop {
 public:
  EmergencyStop(ZuveziDefaults& defaults, Touchpoints& touchpoints, SessionEnd& ending, PlanningLink& planning);
  EmergencyStop(const EmergencyStop&) = delete;
  EmergencyStop& operator=(const EmergencyStop&) = delete;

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
  // What a stop now would be charged to; none while nothing is locked.
  std::optional<EmergencyPreview> emergencyPreview(Date now);
  std::optional<EmergencyResult> emergencyStop(Date now);
  void setParentMode(bool on);

 private:
  // The touchpoint a stop is charged to.
  std::optional<std::string> emergencyTarget();

  ZuveziDefaults& defaults_;
  Touchpoints& touchpoints_;
  SessionEnd& ending_;
  PlanningLink& planning_;  // a routine lock is paused and settled
};

}  // namespace vamsu::lock
