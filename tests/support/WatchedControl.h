#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/WindowControl.h"
#include "platform/time/Clock.h"

namespace vamsu::testing {

// A desktop's real window control as the lock uses it, with a record of the
// hides the lock asked for and when, on the test's clock. With the lock on a
// fake clock, what it must do within some time is read on that clock: on a
// busy machine the desktop then takes longer to carry it out, but the lock's
// timing stays what it is. The desktop's news can be held back and passed on
// later, so that the test sees a window shown before the lock hears of it.
class WatchedControl final : public WindowControl {
 public:
  struct Hide {
    std::string id;
    std::int64_t atMicros = 0;
  };

  WatchedControl(WindowControl& desktop, const Clock& clock) : desktop_(desktop), clock_(clock) {
    for (const Event event : {Event::Activated, Event::Launched, Event::ShownAgain}) {
      passed_.push_back(desktop_.subscribe(event, [this, event](const RunningApp& app) {
        if (holding_) {
          held_.emplace_back(event, app);
        } else {
          tell(event, app);
        }
      }));
    }
  }
  ~WatchedControl() override {
    for (const Subscription id : passed_) desktop_.unsubscribe(id);
  }
  WatchedControl(const WatchedControl&) = delete;
  WatchedControl& operator=(const WatchedControl&) = delete;

  std::vector<RunningApp> runningApps() const override { return desktop_.runningApps(); }
  std::optional<RunningApp> frontmostApp() const override { return desktop_.frontmostApp(); }
  void hide(const std::string& id) override {
    hides_.push_back(Hide{id, clock_.nowMicros()});
    desktop_.hide(id);
  }
  void raiseOwnWindow() override { desktop_.raiseOwnWindow(); }
  void keepAbove(QWidget* window) override { desktop_.keepAbove(window); }
  void release() override { desktop_.release(); }

  // Keeps the desktop's news from the lock until `passNews`, which tells it
  // all in order.
  void holdNews() { holding_ = true; }
  void passNews() {
    holding_ = false;
    for (const auto& [event, app] : std::exchange(held_, {})) tell(event, app);
  }

  // Every hide asked for, in order.
  const std::vector<Hide>& hides() const { return hides_; }
  // The first hide of `id` among the hides from the `from`th on.
  std::optional<Hide> hideOf(const std::string& id, std::size_t from) const {
    for (std::size_t i = from; i < hides_.size(); ++i) {
      if (hides_[i].id == id) return hides_[i];
    }
    return std::nullopt;
  }
  // Whether the desktop, as the control sees it now, shows the app (true),
  // hides it (false), or does not run it.
  std::optional<bool> shows(const std::string& id) const {
    for (const RunningApp& app : desktop_.runningApps()) {
      if (app.id == id) return !app.hidden;
    }
    return std::nullopt;
  }

 private:
  WindowControl& desktop_;
  const Clock& clock_;
  std::vector<Subscription> passed_;
  std::vector<Hide> hides_;
  bool holding_ = false;
  std::vector<std::pair<Event, RunningApp>> held_;
};

}  // namespace vamsu::testing
