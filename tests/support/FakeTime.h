#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::testing {

// A clock and a timer source that move only when the test says so. Timers
// fire in order of their due time (then of their start), each with the clock
// set to its due time, including timers started by a firing timer.
class FakeTime final : public Clock, public TimerSource {
 public:
  explicit FakeTime(std::int64_t startMicros = 1'700'000'000'000'000) : now_(startMicros) {}

  std::int64_t nowMicros() const override { return now_; }
  void setMicros(std::int64_t micros) { now_ = micros; }

  TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    const TimerId id = ++last_;
    pending_.emplace(std::make_pair(now_ + delay.count() * 1000, id), std::move(fire));
    return id;
  }

  void cancel(TimerId id) override {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->first.second == id) {
        pending_.erase(it);
        return;
      }
    }
  }

  // Moves the clock forward, firing every timer that falls due on the way.
  void advance(std::chrono::microseconds by) {
    const std::int64_t until = now_ + by.count();
    while (!pending_.empty() && pending_.begin()->first.first <= until) {
      auto node = pending_.extract(pending_.begin());
      now_ = node.key().first;
      node.mapped()();
    }
    now_ = until;
  }

  std::size_t pendingTimers() const { return pending_.size(); }

 private:
  std::int64_t now_;
  TimerId last_ = 0;
  std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> pending_;
};

}  // namespace vamsu::testing
