#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "platform/time/Clock.h"
#include "platform/time/MomentTimers.h"
#include "platform/time/TimerSource.h"

namespace vamsu::testing {

// A clock and a timer source that move only when the test says so. Timers
// fire in order of their due time (then of their start), each with the clock
// set to its due time, including timers started by a firing timer.
//
// Moment timers keep their moment on the clock: setting the clock past one
// fires it at once, as the kernel does with a wall timer. Boot-clock moments
// are read on this clock too.
class FakeTime final : public Clock, public TimerSource, public MomentTimers {
 public:
  explicit FakeTime(std::int64_t startMicros = 1'700'000'000'000'000) : now_(startMicros) {}

  std::int64_t nowMicros() const override { return now_; }
  // Sets the wall clock. Set back, a timer started with a delay keeps its
  // delay, as the monotonic clock under real timers does not go back.
  void setMicros(std::int64_t micros) {
    if (micros < now_) {
      decltype(pending_) kept;
      while (!pending_.empty()) {
        auto node = pending_.extract(pending_.begin());
        if (!moments_.contains(node.key().second)) node.key().first -= now_ - micros;
        kept.insert(std::move(node));
      }
      pending_ = std::move(kept);
    }
    now_ = micros;
    fireDue(micros, false);
  }

  TimerId at(KernelClock, std::int64_t micros, std::function<void()> fire) override {
    const TimerId id = ++last_;
    pending_.emplace(std::make_pair(micros, id), std::move(fire));
    moments_.insert(id);
    return id;
  }

  TimerId start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    const TimerId id = ++last_;
    pending_.emplace(std::make_pair(now_ + delay.count() * 1000, id), std::move(fire));
    return id;
  }

  void cancel(TimerId id) override {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->first.second == id) {
        pending_.erase(it);
        moments_.erase(id);
        return;
      }
    }
  }

  // Moves the clock forward, firing every timer that falls due on the way.
  void advance(std::chrono::microseconds by) {
    const std::int64_t until = now_ + by.count();
    fireDue(until, true);
    now_ = until;
  }

  // The UI thread was busy for `by`: the clock moves on at once, and the
  // timers that fell due meanwhile fire afterwards, late, in their order,
  // all with the clock at the end of the stall.
  void stall(std::chrono::microseconds by) {
    now_ += by.count();
    for (;;) {
      auto it = pending_.begin();
      if (it == pending_.end() || it->first.first > now_) return;
      auto node = pending_.extract(it);
      moments_.erase(node.key().second);
      node.mapped()();
    }
  }

  std::size_t pendingTimers() const { return pending_.size(); }
  // The moment of the earliest pending timer, if any.
  std::optional<std::int64_t> nextDue() const {
    if (pending_.empty()) return std::nullopt;
    return pending_.begin()->first.first;
  }

 private:
  // Fires what falls due up to `until`; moving the clock along with each
  // timer, or only firing the moment timers that a jump of the clock passed.
  void fireDue(std::int64_t until, bool move) {
    for (;;) {
      auto it = pending_.begin();
      if (!move) {
        while (it != pending_.end() && !moments_.contains(it->first.second)) ++it;
      }
      if (it == pending_.end() || it->first.first > until) return;
      auto node = pending_.extract(it);
      moments_.erase(node.key().second);
      if (move) now_ = node.key().first;
      node.mapped()();
    }
  }

  std::int64_t now_;
  TimerId last_ = 0;
  std::set<TimerId> moments_;
  std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> pending_;
};

}  // namespace vamsu::testing
