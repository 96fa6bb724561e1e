#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/time/TimerSource.h"

class QWidget;

namespace vamsu {
class Clock;
}

namespace vamsu::app::tree {

// What decides whether the trees and the forest move: the desktop's choice
// to turn animations off, and the test marker, under which no ticker runs.
// The desktop's answer comes from the platform's reduced-motion layer.
namespace TreeMotion {

bool animationsOff();

// Tickers (wind, residents, clouds, the periodic checks) run: not under the
// test marker, unless a test allows them to count what they do.
bool tickersAllowed();
void allowTickersUnderTest(std::optional<bool> allowed);

// The injected clock and timers of the store the widget is under, else the
// system's.
Clock& clockOf(const QWidget* context);
TimerSource& timersOf(const QWidget* context);

}  // namespace TreeMotion

// One frame timer per timer source that every animating tree view shares:
// a single 16 ms timer runs while anyone listens, none otherwise.
class FrameTicks {
 public:
  static constexpr std::chrono::milliseconds kFrame{16};

  static FrameTicks& of(TimerSource& timers);

  int add(std::function<void()> frame);
  void remove(int id);
  bool empty() const;

 private:
  explicit FrameTicks(TimerSource& timers) : timers_(timers) {}
  void fire();

  TimerSource& timers_;
  TimerId timer_ = 0;
  int last_ = 0;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
};

// A value from 0 to 1 driven over a duration on the injected clock, one
// step per shared frame, as the UI engine's animation controllers are: it
// runs forward to 1 (then `completed`) or back to 0 (then `dismissed`).
class TreeTransition {
 public:
  enum class Status { completed, dismissed };

  TreeTransition(Clock& clock, TimerSource& timers, std::function<void(Status)> settled);
  ~TreeTransition();
  TreeTransition(const TreeTransition&) = delete;
  TreeTransition& operator=(const TreeTransition&) = delete;

  double value() const { return value_; }
  bool running() const { return running_; }
  bool reversing() const { return back_; }
  int durationMs() const { return durationMs_; }
  // The length of the run under way (a hurry or a part of the duration).
  int runMs() const { return runMs_; }

  void setDuration(int ms) { durationMs_ = ms; }
  // From 0 to 1 over the duration.
  void forwardFrom0();
  // On to 1, or back to 0, from where it is, at the duration's pace.
  void forward();
  void reverse();
  // To `target` over `ms`.
  void animateTo(double target, int ms);
  void stop();
  // Frames run only while the view they belong to can be seen.
  void setVisible(bool visible);
  // Steps to the clock's present (a frame).
  void step();

 private:
  void begin(double target, int ms);
  void listen();
  void unlisten();

  Clock& clock_;
  TimerSource& timers_;
  std::function<void(Status)> settled_;
  double value_ = 0;
  double from_ = 0;
  double to_ = 1;
  std::int64_t startMicros_ = 0;
  int durationMs_ = 0;
  int runMs_ = 0;
  bool running_ = false;
  bool back_ = false;
  bool visible_ = true;
  int frame_ = 0;
};

}  // namespace vamsu::app::tree
