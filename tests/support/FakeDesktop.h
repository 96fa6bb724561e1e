#pragma once

#include <QWidget>

#include <vector>

#include "platform/desktop/DesktopPin.h"
#include "platform/desktop/StatusTray.h"
#include "platform/desktop/UserAttention.h"

namespace vamsu::testing {

// The desktop's status area as the tests read it: every state shown.
class FakeStatusTray final : public StatusTray {
 public:
  std::vector<StatusItemState> shown;
  void show(const StatusItemState& state) override { shown.push_back(state); }
  // Needs at least one earlier `show`: `back()` on an empty vector is undefined.
  const StatusItemState& last() const { return shown.back(); }
};

class FakeDesktopPin final : public DesktopPin {
 public:
  std::vector<QWidget*> pinned;
  // Runs parallel to `pinned`: entry i is that window's visibility at the moment of its call,
  // whatever happens to it later.
  std::vector<bool> visibleWhenPinned;
  void onAllDesktops(QWidget* window) override {
    pinned.push_back(window);
    visibleWhenPinned.push_back(window->isVisible());
  }
};

class FakeUserAttention final : public UserAttention {
 public:
  int beeps = 0;
  std::vector<QWidget*> alerts;
  void beep() override { ++beeps; }
  void requestAttention(QWidget* window) override { alerts.push_back(window); }
};

}  // namespace vamsu::testing
