/*
 * Runs host calls one at a time: send queues a job, and the reply to each job calls runNext, which
 * starts the next one or, with an empty queue, clears running.
 */
#include "app/data/store/focus/BlockSignal.h"

#include <deque>
#include <functional>

#include "app/core/HostCall.h"
#include "platform/channels/ChannelNames.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

using Job = std::function<void(std::function<void()> finished)>;

std::deque<Job>& waiting() {
  static std::deque<Job> queue;
  return queue;
}
bool running = false;

void runNext() {
  if (waiting().empty()) {
    running = false;
    return;
  }
  // Moved out and popped before it runs, since a reply that comes at once calls runNext again.
  Job job = std::move(waiting().front());
  waiting().pop_front();
  job([] { runNext(); });
}

void send(const char* method) {
  waiting().push_back([method](std::function<void()> finished) {
    // Every failure of the host gives the fallback: it is ignored.
    callHost(channels::kMenuBar, method, Json(), Json(), [finished](const Json&) { finished(); });
  });
  if (running) return;
  running = true;
  runNext();
}

}  // namespace

void BlockSignal::finished() { send("klaar"); }

}  // namespace vamsu::app
