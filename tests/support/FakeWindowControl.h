#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/WindowControl.h"

namespace vamsu::testing {

// A desktop the test moves by hand: its apps, the one in front, and what was
// asked of it. Hiding marks the app hidden at once, as a window manager would.
class FakeWindowControl final : public WindowControl {
 public:
  std::vector<RunningApp> apps;
  std::optional<std::string> front;
  std::vector<std::string> hides;
  int raises = 0;
  int releases = 0;
  int keptAbove = 0;
  mutable int listings = 0;

  std::vector<RunningApp> runningApps() const override {
    ++listings;
    return apps;
  }
  std::optional<RunningApp> frontmostApp() const override {
    if (!front) return std::nullopt;
    if (const RunningApp* app = find(*front)) return *app;
    return std::nullopt;
  }
  void hide(const std::string& id) override {
    hides.push_back(id);
    if (RunningApp* app = find(id)) app->hidden = true;
    if (front == id) front.reset();
  }
  void raiseOwnWindow() override { ++raises; }
  void keepAbove(QWidget*) override { ++keptAbove; }
  void release() override { ++releases; }

  // The user brings an app forward, starts one, or shows a hidden one again.
  void activate(const std::string& id) {
    RunningApp& app = ensure(id);
    app.hidden = false;
    front = id;
    tell(Event::Activated, app);
  }
  void launch(const RunningApp& app) {
    apps.push_back(app);
    tell(Event::Launched, app);
  }
  void showAgain(const std::string& id) {
    RunningApp& app = ensure(id);
    app.hidden = false;
    tell(Event::ShownAgain, app);
  }

  RunningApp* find(const std::string& id) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const RunningApp& a) { return a.id == id; });
    return it == apps.end() ? nullptr : &*it;
  }
  const RunningApp* find(const std::string& id) const {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const RunningApp& a) { return a.id == id; });
    return it == apps.end() ? nullptr : &*it;
  }

 private:
  RunningApp& ensure(const std::string& id) {
    if (RunningApp* app = find(id)) return *app;
    apps.push_back(RunningApp{id, {}, false});
    return apps.back();
  }
};

}  // namespace vamsu::testing
