#pragma once

#include <optional>
#include <string>

#include "platform/boot/BootClock.h"

namespace vamsu::testing {

// A boot session that restarts and lets time pass only when the test says so.
class FakeBootClock final : public BootClock {
 public:
  explicit FakeBootClock(std::optional<std::string> id = "boot-1", double seconds = 1000.0)
      : id_(std::move(id)), seconds_(seconds) {}

  std::optional<std::string> bootId() const override { return id_; }
  double seconds() const override { return seconds_; }

  void setBootId(std::optional<std::string> id) { id_ = std::move(id); }
  void setSeconds(double seconds) { seconds_ = seconds; }
  void advance(double by) { seconds_ += by; }

 private:
  std::optional<std::string> id_;
  double seconds_;
};

}  // namespace vamsu::testing
