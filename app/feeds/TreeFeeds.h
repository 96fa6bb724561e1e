#pragma once

#include "feeds/StoreFeed.h"

namespace vamsu::app {

class AppStore;

// The feed of the running session's tree picture to a phone's lock screen.
// There is no such surface on this platform: attaching does nothing.
class TreeSnapshotSync final : public StoreFeed {
 public:
  explicit TreeSnapshotSync(AppStore& store) : store_(store) {}
  void attach() override {}
  void detach() override { attached_ = false; }
  bool attached() const { return attached_; }

 private:
  AppStore& store_;
  bool attached_ = false;
};

// The feed of the courses' trees to a home-screen widget, which this
// platform does not have either: attaching returns at once.
class TreeWidgetSync final : public StoreFeed {
 public:
  explicit TreeWidgetSync(AppStore& store) : store_(store) {}
  void attach() override {}
  void detach() override { attached_ = false; }
  bool attached() const { return attached_; }

 private:
  AppStore& store_;
  bool attached_ = false;
};

}  // namespace vamsu::app
