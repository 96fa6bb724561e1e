/*
 * Drives values from 0 to 1 on an injected clock, with a shared frame timer for each timer source.
 * A transition registers its step() with the FrameTicks of its source, and each frame works the
 * value out from the time elapsed, so a late or dropped frame does not stretch the run. FrameTicks
 * objects live in a static map: the first request creates one, and the last listener to leave
 * destroys it. Code that runs after a listener call must therefore look the object up again.
 */
#include "app/ui/tree/TreeMotion.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/core/RunModes.h"
#include "app/data/store/StudyTables.h"
#include "app/ui/base/StoreScope.h"
#include "platform/motion/ReducedMotion.h"
#include "platform/time/Clock.h"

namespace vamsu::app::tree {

namespace {
std::optional<bool>& testTickers() {
  static std::optional<bool> allowed;
  return allowed;
}
std::map<TimerSource*, std::unique_ptr<FrameTicks>>& frameTicks() {
  static std::map<TimerSource*, std::unique_ptr<FrameTicks>> ticks;
  return ticks;
}
}  // namespace

namespace TreeMotion {

bool animationsOff() { return platform::ReducedMotion::current().animationsOff(); }

bool tickersAllowed() { return !underTest() || testTickers().value_or(false); }
void allowTickersUnderTest(std::optional<bool> allowed) { testTickers() = allowed; }

Clock& clockOf(const QWidget* context) {
  return StoreScope::clockOr(context);
}

TimerSource& timersOf(const QWidget* context) {
  return StoreScope::timersOr(context);
}

}  // namespace TreeMotion

// The reference holds until the last listener is removed, so callers ask again each time and do
// not store it.
FrameTicks& FrameTicks::of(TimerSource& timers) {
  auto& all = frameTicks();
  auto it = all.find(&timers);
  if (it == all.end()) it = all.emplace(&timers, std::unique_ptr<FrameTicks>(new FrameTicks(timers))).first;
  return *it->second;
}

int FrameTicks::add(std::function<void()> frame) {
  const int id = ++last_;
  listeners_.emplace_back(id, std::move(frame));
  if (!timer_) timer_ = timers_.start(kFrame, [this] { fire(); });
  return id;
}

void FrameTicks::remove(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  if (!listeners_.empty()) return;
  if (timer_) timers_.cancel(timer_);
  timer_ = 0;
  // Nobody listens: the entry goes, so a timer source made later at the
  // same address starts clean.
  frameTicks().erase(&timers_);
}

bool FrameTicks::empty() const { return listeners_.empty(); }

void FrameTicks::fire() {
  // Cleared first, so that an add() made by a listener arms the next frame itself and the check at
  // the end does not start a second timer.
  timer_ = 0;
  // A listener may leave, or bring others, during the frame; the frame
  // goes to those that listened when it began and still do.
  std::vector<int> ids;
  ids.reserve(listeners_.size());
  for (const auto& l : listeners_) ids.push_back(l.first);
  // Copied out because the lookups below must not read a member of an object that a listener may
  // have destroyed.
  TimerSource& timers = timers_;
  auto& all = frameTicks();
  for (int id : ids) {
    auto it = all.find(&timers);
    if (it == all.end() || it->second.get() != this) return;  // everyone left; this object is gone
    auto found = std::find_if(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
    if (found == listeners_.end()) continue;
    // Called through a copy: a listener that removes itself destroys the stored function while it
    // is still running.
    auto call = found->second;
    call();
  }
  auto it = all.find(&timers);
  if (it == all.end() || it->second.get() != this) return;
  if (!listeners_.empty() && !timer_) timer_ = timers_.start(kFrame, [this] { fire(); });
}

TreeTransition::TreeTransition(Clock& clock, TimerSource& timers, std::function<void(Status)> settled)
    : clock_(clock), timers_(timers), settled_(std::move(settled)) {}

TreeTransition::~TreeTransition() { unlisten(); }

void TreeTransition::forwardFrom0() {
  value_ = 0;
  begin(1, durationMs_);
}

void TreeTransition::forward() {
  // The remaining share of the duration: from 0.25 with 400 ms, the run takes 300 ms.
  begin(1, static_cast<int>(std::lround(durationMs_ * (1 - value_))));
}

void TreeTransition::reverse() {
  begin(0, static_cast<int>(std::lround(durationMs_ * value_)));
}

void TreeTransition::animateTo(double target, int ms) { begin(target, ms); }

void TreeTransition::begin(double target, int ms) {
  // A run to 0 that is already at 0 counts as backward, so it still reports dismissed.
  back_ = target < value_ || (target == value_ && target == 0);
  from_ = value_;
  to_ = target;
  runMs_ = std::max(ms, 0);
  startMicros_ = clock_.nowMicros();
  running_ = true;
  // An empty run ends here, so settled_ can be called before begin() returns.
  if (runMs_ == 0) {
    step();
    return;
  }
  listen();
}

void TreeTransition::stop() {
  running_ = false;
  unlisten();
}

void TreeTransition::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (!visible) {
    unlisten();
  } else if (running_) {
    listen();
  }
}

void TreeTransition::step() {
  if (!running_) return;
  const double elapsed = double(clock_.nowMicros() - startMicros_) / 1000.0;
  // 100 ms into a 400 ms run from 0.2 to 1 gives t = 0.25 and a value of 0.4.
  const double t = runMs_ > 0 ? std::clamp(elapsed / runMs_, 0.0, 1.0) : 1.0;
  value_ = from_ + (to_ - from_) * t;
  if (t < 1) return;
  value_ = to_;
  running_ = false;
  // The run is closed before the callback, which may start a new one.
  unlisten();
  if (value_ >= 1 && !back_) {
    settled_(Status::completed);
  } else if (value_ <= 0 && back_) {
    settled_(Status::dismissed);
  }
}

void TreeTransition::listen() {
  if (frame_ || !visible_) return;
  frame_ = FrameTicks::of(timers_).add([this] { step(); });
}

void TreeTransition::unlisten() {
  if (!frame_) return;
  const int id = frame_;
  frame_ = 0;
  FrameTicks::of(timers_).remove(id);
}

}  // namespace vamsu::app::tree
