#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/time/TimerSource.h"

class QWidget;

namespace vamsu {
class Clock;
}

namespace vamsu::app {

// Everything on screen that moves takes its place from the time that has
// passed on the injected clock, never from how many frames have fired: a
// frame that comes late (the UI thread was busy) jumps to where the picture
// should be by then, so a picture and the steps timed beside it stay
// together.
//
// `ClockRun` is one run from 0 to 1 over a length. While it runs, a frame
// timer on the owner's injected timers fires every 16 ms (the last one
// shorter, so the run ends on its time) and `frame` is called; `progress`
// reads the clock, so it is right whenever it is asked.
class ClockRun {
 public:
  static constexpr int kFrameMs = 16;

  ClockRun(const QWidget* owner, int lengthMs, std::function<void()> frame = {});
  ~ClockRun();
  ClockRun(const ClockRun&) = delete;
  ClockRun& operator=(const ClockRun&) = delete;

  // From 0, now, over its length (0 or less: at once at its end, with one
  // call of `frame`); or over a new length.
  void start();
  void start(int lengthMs);
  // The length of the next start.
  void setLength(int lengthMs) { lengthMs_ = std::max(0, lengthMs); }
  // Stands still where it is.
  void stop();
  // Back at 0, standing still.
  void reset();

  // The share of the length that has passed on the clock, 0 to 1.
  double progress() const;
  // The milliseconds that have passed, at most the length.
  double elapsedMs() const;
  bool running() const { return running_; }
  int length() const { return lengthMs_; }

 private:
  void arm();
  void tick();
  std::int64_t nowMicros() const;

  const QWidget* owner_;
  std::function<void()> frame_;
  Clock* clock_ = nullptr;
  TimerSource* timers_ = nullptr;
  TimerId timer_ = 0;
  std::int64_t startMicros_ = 0;
  std::int64_t lastMicros_ = 0;
  int lengthMs_ = 0;
  bool running_ = false;
  double held_ = 0;  // the progress while standing still
};

// A value that moves linearly to a target over a duration, on a `ClockRun`;
// `changed` runs after each frame.
class KitAnimation {
 public:
  KitAnimation(QWidget* owner, int durationMs, double value, std::function<void()> changed);
  KitAnimation(const KitAnimation&) = delete;
  KitAnimation& operator=(const KitAnimation&) = delete;

  double value() const;
  double target() const { return to_; }
  bool running() const { return run_.running(); }
  // To `target` over the animation's duration, or over `ms`.
  void animateTo(double target);
  void animateTo(double target, int ms);
  void jumpTo(double value);

 private:
  int durationMs_;
  double from_;
  double to_;
  std::function<void()> changed_;
  ClockRun run_;
};

}  // namespace vamsu::app
