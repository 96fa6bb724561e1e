/*
 * Turns the plan it is handed into four timers and emits a signal when one is due. plan() can be
 * called repeatedly: it leaves a timer running where its setting is unchanged, except the expiry
 * timer, which is set anew each time. Timers fire once, so the periodic ones start themselves
 * again.
 */
#include "app/data/store/postbus/PostbusSchedule.h"

#include <algorithm>

namespace vamsu::app {

PostbusSchedule::PostbusSchedule(Clock& clock, TimerSource& timers) : clock_(clock), timers_(timers) {}

PostbusSchedule::~PostbusSchedule() { stop(); }

void PostbusSchedule::stop() {
  for (TimerId* timer : {&roundTimer_, &pollTimer_, &expiryTimer_, &waitTimer_}) cancel(*timer);
  roundEvery_.reset();
  waitTimerAt_.reset();
}

void PostbusSchedule::cancel(TimerId& timer) {
  if (timer) timers_.cancel(timer);
  timer = 0;
}

TimerId PostbusSchedule::at(std::int64_t moment, std::function<void()> fire) {
  // Rounds up to whole milliseconds so the timer is not set short of the moment: 1500 microseconds
  // left give 2 ms. A moment already past gives 0.
  const std::int64_t delay = std::max<std::int64_t>(0, (moment - clock_.nowMicros() + 999) / 1000);
  return timers_.start(std::chrono::milliseconds(delay), std::move(fire));
}

void PostbusSchedule::repeat(TimerId& timer, std::chrono::milliseconds every, std::function<void()> fire) {
  timer = timers_.start(every, [this, &timer, every, fire] {
    // Started again before `fire` runs, so a handler that calls plan() or stop() finds the new
    // timer's id and can cancel it. `timer` is held by reference and must outlive the timer, as
    // the members do.
    repeat(timer, every, fire);
    fire();
  });
}

void PostbusSchedule::plan(const Plan& p) {
  std::optional<std::chrono::seconds> period;
  if (p.active) period = p.lively ? kRoundLinked : kRoundIdle;
  // Restarting on every plan would keep pushing the next round back.
  if (period != roundEvery_) {
    cancel(roundTimer_);
    if (period) repeat(roundTimer_, *period, [this] { emit roundDue(); });
    roundEvery_ = period;
  }
  if (p.active && p.polling) {
    if (!pollTimer_) repeat(pollTimer_, kPoll, [this] { emit pollDue(); });
  } else {
    cancel(pollTimer_);
  }
  cancel(expiryTimer_);
  if (p.codeExpiry) {
    expiryTimer_ = at(*p.codeExpiry, [this] {
      expiryTimer_ = 0;
      emit codeExpired();
    });
  }
  const std::optional<std::int64_t> waitAt = p.active ? p.waitUntil : std::nullopt;
  if (waitAt == waitTimerAt_) return;
  cancel(waitTimer_);
  waitTimerAt_ = waitAt;
  if (waitAt) {
    waitTimer_ = at(*waitAt, [this] {
      waitTimer_ = 0;
      waitTimerAt_.reset();
      emit roundDue();
    });
  }
}

}  // namespace vamsu::app
