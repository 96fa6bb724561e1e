#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Future.h"
#include "app/data/postbus/PostbusRecords.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class LocalBackend;
class PostbusApi;
class PostbusLine;
class PostbusLinks;
class PostbusMemory;
class PostbusMissing;
class PostbusSnapshots;

// The rounds: fetch the operations an assistant asked for, have the backend
// apply them one by one in the reply's order, acknowledge the ones done and
// upload the study's new snapshot. One round at a time; one that runs out
// of its 40 s starts the next at once, and an operation that fails to apply
// pauses the rounds for 5 minutes.
class PostbusRounds : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kRoundBudget{40};
  static constexpr std::chrono::seconds kApplyPause{300};

  PostbusRounds(LocalBackend& backend, PostbusLine& line, PostbusLinks& links, PostbusMissing& missing,
                PostbusSnapshots& snapshots, PostbusMemory& memory, PostbusApi& api,
                std::function<bool()> studyReady, Clock& clock);

  // Queues a round unless one is running; answers the running one. Never fails.
  Future<Done> round();
  // A round inside a task that is already queued.
  Future<Done> roundNow();

 private:
  std::int64_t now() const { return clock_.nowMicros(); }
  Future<Done> applyFrom(std::shared_ptr<std::vector<PostbusOp>> ops, std::size_t next, std::int64_t started,
                         std::shared_ptr<std::vector<std::string>> acks);
  Future<Done> acknowledge(const std::string& device, const std::vector<std::string>& ids);

  LocalBackend& backend_;
  PostbusLine& line_;
  PostbusLinks& links_;
  PostbusMissing& missing_;
  PostbusSnapshots& snapshots_;
  PostbusMemory& memory_;
  PostbusApi& api_;
  std::function<bool()> studyReady_;
  Clock& clock_;

  std::optional<Future<Done>> roundInFlight_;
  // The last round ran out of time.
  bool again_ = false;
  std::optional<std::int64_t> pauseUntil_;
};

}  // namespace vamsu::app
