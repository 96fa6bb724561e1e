#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lock/rules/Lead.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class PlanningLink;
class Selection;
class SessionEnd;
class TrustedTime;
class ZuveziDefaults;

// A lock that runs on another device, applied here to the follow store
// "vamsu.volg" and its activity "volg.slot", and stops of the own session
// that other devices report. Owns the "zuvezi.volg" keys: the followed
// session as JSON, its device word, the freed marks and the next boundary.
class Following {
 public:
  Following(ZuveziDefaults& defaults, TrustedTime& trusted, Selection& selection, SessionEnd& ending,
            PlanningLink& planning);
  Following(const Following&) = delete;
  Following& operator=(const Following&) = delete;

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
  // Marks the followed session freed here, and applies what is left.
  void freeFollow(Date now);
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
  // The end of the follow activity's interval.
  void followEnded(Date now);

 private:
  // Drops expired marks; arms or clears the follow activity for the next
  // boundary.
  void pruneFreed(Date now);
  void planFollow(std::optional<Date> next, Date now);

  ZuveziDefaults& defaults_;
  TrustedTime& trusted_;
  Selection& selection_;  // what the follow store shields
  SessionEnd& ending_;    // a stop reported elsewhere ends the own session
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
