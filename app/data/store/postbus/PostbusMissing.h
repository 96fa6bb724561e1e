#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/postbus/PostbusRecords.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class LocalBackend;
class PostbusMemory;

// Operations that name a course, test or task the study does not hold. The
// rounds hold such an operation back, and the ones behind it, for about an
// hour after it was first seen (kept in "postbusMist" for a week, so a
// restart does not start the hour again), then acknowledge and drop it;
// while one is held and would still miss, the snapshot waits too.
class PostbusMissing {
 public:
  static constexpr std::chrono::seconds kPause{180};
  static constexpr std::chrono::seconds kLimit{3600};
  static constexpr std::chrono::seconds kMemory{604800};

  PostbusMissing(const LocalBackend& backend, PostbusMemory& memory, Clock& clock);

  // `op` was found missing: it is held. True when the client gives up on it
  // (it is then acknowledged); false when the rounds pause for kPause.
  bool hold(const PostbusOp& op);
  // A held operation that would still miss keeps the snapshot back; one that
  // would not is let go.
  bool holdsUploads();
  void clearBehind();

  void forget(const std::vector<std::string>& ids);
  // Forgets every remembered operation the server no longer asks for.
  void forgetAbsent(const std::vector<PostbusOp>& asked);
  // Takes up the first-seen moments of the last week.
  void recall();
  // The app came into view: the tries since it last did no longer count.
  void clearTries() { tries_.clear(); }

 private:
  std::int64_t now() const { return clock_.nowMicros(); }
  bool giveUp(const PostbusOp& op);
  bool holding() const;
  void save();

  const LocalBackend& backend_;
  PostbusMemory& memory_;
  Clock& clock_;
  std::optional<PostbusOp> heldOp_;
  std::optional<std::int64_t> heldSince_;
  std::optional<std::int64_t> gaveUpAt_;
  int gaveUpReads_ = 0;
  // When each operation was first found missing, ISO 8601 in UTC.
  std::map<std::string, std::string> missing_;
  // When each was last tried since the app was last shown.
  std::map<std::string, std::int64_t> tries_;
};

}  // namespace vamsu::app
