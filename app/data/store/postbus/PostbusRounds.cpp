/*
 * Runs the exchange with the server as one chain: fetch the operations, apply them in order,
 * acknowledge those finished, then upload the snapshot. round() queues the chain on the line and
 * shares a single future among callers, while roundNow() is the chain itself. Applying can stop
 * early for lack of time, a failure or a held operation; what was finished before that is still
 * acknowledged. The first sets again_ for an immediate next round, the other two set pauseUntil_,
 * which roundNow() checks before it talks.
 */
#include "app/data/store/postbus/PostbusRounds.h"

#include "app/data/postbus/ApplyOp.h"
#include "app/data/postbus/PostbusApi.h"
#include "app/data/store/postbus/PostbusLine.h"
#include "app/data/store/postbus/PostbusLinks.h"
#include "app/data/store/postbus/PostbusMemory.h"
#include "app/data/store/postbus/PostbusMissing.h"
#include "app/data/store/postbus/PostbusQuiet.h"
#include "app/data/store/postbus/PostbusSnapshots.h"
#include "app/data/study/LocalBackend.h"

namespace vamsu::app {

PostbusRounds::PostbusRounds(LocalBackend& backend, PostbusLine& line, PostbusLinks& links, PostbusMissing& missing,
                             PostbusSnapshots& snapshots, PostbusMemory& memory, PostbusApi& api,
                             std::function<bool()> studyReady, Clock& clock)
    : backend_(backend),
      line_(line),
      links_(links),
      missing_(missing),
      snapshots_(snapshots),
      memory_(memory),
      api_(api),
      studyReady_(std::move(studyReady)),
      clock_(clock) {}

Future<Done> PostbusRounds::round() {
  if (roundInFlight_) return *roundInFlight_;
  // In flight before it starts: a round that runs at once may ask for
  // another (a new identity) and must get itself.
  const Future<Done> running;
  roundInFlight_ = running;
  line_.quietly([this] { return roundNow(); }).forward(running);
  running.listen(this, [this](const Done*, std::exception_ptr) {
    // Reset first, or the round() below would be handed the future that has just finished.
    roundInFlight_.reset();
    if (again_ && !line_.closed()) {
      again_ = false;
      round();
    }
  });
  return running;
}

Future<Done> PostbusRounds::roundNow() {
  // A round that may not run now answers done without an error; a pause ends at its exact moment,
  // as the comparison is strict.
  if (!line_.canTalk() || !studyReady_() || line_.waiting() || (pauseUntil_ && *pauseUntil_ > now())) return done();
  links_.checkIdentity();
  return memory_.deviceId().then(this, [this](const std::string& device) {
    return line_.call<PostbusOps>([this, device](const std::string& secret) { return api_.ops(secret, device); })
        .then(this, [this, device](const PostbusOps& reply) {
          // Taken after the reply, so the 40 s cover the applying and not the wait for the server.
          const std::int64_t started = now();
          links_.setLinked(reply.linked);
          // An empty list with `waiting` other than 0 does not prove that nothing is asked, so the
          // first-seen moments stay.
          if (!reply.ops.empty() || reply.waiting == 0) missing_.forgetAbsent(reply.ops);
          auto ops = std::make_shared<std::vector<PostbusOp>>(reply.ops);
          // Shared because applyFrom fills it over several asynchronous steps and the
          // acknowledgement reads it afterwards.
          auto acks = std::make_shared<std::vector<std::string>>();
          return applyFrom(ops, 0, started, acks).then(this, [this, device, acks](const Done&) {
            // Once something was finished the snapshot is forced, so it goes up even when its text
            // equals the last one sent.
            return acknowledge(device, *acks).then(this, [this, force = !acks->empty()](const Done&) {
              return snapshots_.uploadNow(force, false);
            });
          });
        });
  });
}

Future<Done> PostbusRounds::applyFrom(std::shared_ptr<std::vector<PostbusOp>> ops, std::size_t next,
                                      std::int64_t started, std::shared_ptr<std::vector<std::string>> acks) {
  if (next >= ops->size()) return done();
  // Checked before each operation, never during one: an operation begun at 39 s is completed, and
  // the one after it waits for the next round.
  if (now() - started >= postbusMicros(kRoundBudget)) {
    again_ = true;
    return done();
  }
  const PostbusOp op = (*ops)[next];
  Clock* clock = &clock_;
  // An exception becomes an empty outcome here, which keeps a failure to apply apart from every
  // result applyOp can give. The clock is read when the backend runs the function, not when it is
  // queued.
  return backend_.applyPostbusOp([op, clock](const Study& tables) { return applyOp(tables, op, clock->nowMicros()); })
      .then([](const OpOutcome& outcome) { return std::optional<OpOutcome>(outcome); })
      .recover([](std::exception_ptr) { return std::optional<OpOutcome>(); })
      .then(this, [this, op, ops, next, started, acks](const std::optional<OpOutcome>& outcome) -> Future<Done> {
        if (!outcome) {
          // The failed operation stays unacknowledged, as do those behind it, and no round talks
          // to the server for 300 s.
          pauseUntil_ = now() + postbusMicros(kApplyPause);
          return done();
        }
        // Neither a held operation nor any behind it is acknowledged.
        if (*outcome == OpOutcome::missing && !missing_.hold(op)) {
          pauseUntil_ = now() + postbusMicros(PostbusMissing::kPause);
          return done();
        }
        // Reached by every outcome except a missing operation still held, so one that was given up
        // on is acknowledged too.
        missing_.forget({op.id});
        acks->push_back(op.id);
        return applyFrom(ops, next + 1, started, acks);
      });
}

// A failed acknowledgement is swallowed so that the upload after it still runs; only a successful
// one marks the snapshot as owed.
Future<Done> PostbusRounds::acknowledge(const std::string& device, const std::vector<std::string>& ids) {
  // "/app/ack" never goes with no ids.
  if (ids.empty()) return done();
  return line_.call<Done>([this, device, ids](const std::string& secret) { return api_.ack(secret, device, ids); })
      .then(this,
            [this](const Done&) {
              snapshots_.acked();
              return Done{};
            })
      .recover([](std::exception_ptr) { return Done{}; });
}

}  // namespace vamsu::app
