#include "app/ui/kit/KitAnimation.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/ui/kit/KitWidget.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

ClockRun::ClockRun(const QWidget* owner, int lengthMs, std::function<void()> frame)
    : owner_(owner), frame_(std::move(frame)), lengthMs_(std::max(0, lengthMs)) {}

ClockRun::~ClockRun() {
  if (timer_ && timers_) timers_->cancel(timer_);
}

std::int64_t ClockRun::nowMicros() const { return clock_ ? clock_->nowMicros() : 0; }

void ClockRun::start(int lengthMs) {
  setLength(lengthMs);
  start();
}

void ClockRun::start() {
  if (timer_ && timers_) timers_->cancel(timer_);
  timer_ = 0;
  // The owner may have moved under another store since the last run.
  clock_ = &KitX::clock(owner_);
  timers_ = &KitX::timers(owner_);
  startMicros_ = lastMicros_ = nowMicros();
  held_ = 0;
  running_ = lengthMs_ > 0;
  if (!running_) {
    held_ = 1;
    if (frame_) frame_();
    return;
  }
  arm();
}

void ClockRun::stop() {
  if (!running_) return;
  held_ = progress();
  running_ = false;
  if (timer_ && timers_) timers_->cancel(timer_);
  timer_ = 0;
}

void ClockRun::reset() {
  if (timer_ && timers_) timers_->cancel(timer_);
  timer_ = 0;
  running_ = false;
  held_ = 0;
}

double ClockRun::elapsedMs() const {
  if (!running_) return held_ * lengthMs_;
  // Until the next frame takes up a clock set back, the picture stands.
  const std::int64_t now = std::max(nowMicros(), lastMicros_);
  return std::clamp((now - startMicros_) / 1000.0, 0.0, double(lengthMs_));
}

double ClockRun::progress() const {
  if (!running_) return held_;
  return elapsedMs() / lengthMs_;
}

void ClockRun::arm() {
  // Frames of 16 ms, the last one shorter so the run ends on its time; the
  // delay is counted from the clock, so a late frame does not push the end.
  const double left = lengthMs_ - elapsedMs();
  const int delay = std::clamp(static_cast<int>(std::ceil(left)), 1, kFrameMs);
  timer_ = timers_->start(std::chrono::milliseconds(delay), [this] { tick(); });
}

void ClockRun::tick() {
  timer_ = 0;
  // The wall clock was set back: the run goes on from where it stood
  // instead of waiting for the clock to come back to its start.
  const std::int64_t now = nowMicros();
  if (now < lastMicros_) startMicros_ -= lastMicros_ - now;
  lastMicros_ = now;
  if (elapsedMs() >= lengthMs_) {
    running_ = false;
    held_ = 1;
  } else {
    arm();
  }
  if (frame_) frame_();
}

KitAnimation::KitAnimation(QWidget* owner, int durationMs, double value, std::function<void()> changed)
    : durationMs_(durationMs), from_(value), to_(value), changed_(std::move(changed)), run_(owner, durationMs, [this] {
        if (changed_) changed_();
      }) {}

double KitAnimation::value() const {
  const double t = run_.progress();
  return t >= 1 ? to_ : from_ + (to_ - from_) * t;
}

void KitAnimation::animateTo(double target) {
  if (target == to_) return;
  animateTo(target, durationMs_);
}

void KitAnimation::animateTo(double target, int ms) {
  from_ = value();
  to_ = target;
  run_.start(ms);
}

void KitAnimation::jumpTo(double value) {
  run_.reset();
  from_ = to_ = value;
  changed_();
}

}  // namespace vamsu::app
