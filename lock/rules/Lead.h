#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonFwd.h"
#include "lock/rules/Moments.h"
#include "lock/rules/Session.h"

namespace vamsu::lock {

// A focus session that runs on another device and is followed here.
struct Lead {
  std::string device;
  std::string id;
  Date start;
  std::int64_t block = 0;  // 0: one endless block
  std::int64_t pause = 0;
  std::optional<Date> stopAt;
  std::vector<Break> breaks;
  std::optional<std::string> course;
  std::optional<std::string> courseName;
  std::optional<bool> fixed;  // fixed and locked: it cannot be ended early

  // The stored form: moments as seconds since 2001-01-01 UTC; absent optional
  // values are left out.
  Json toJson() const;
  // Keys in any order, unknown keys ignored; a missing required key or a value
  // of the wrong type makes the whole value unreadable.
  static std::optional<Lead> fromJson(const Json& json);

  bool operator==(const Lead&) const = default;
};

// Whether a followed lead holds now, whether its lock is on, and when that
// answer next changes.
struct Follow {
  bool live = false;
  bool locked = false;
  std::optional<Date> next;

  bool operator==(const Follow&) const = default;
};

}  // namespace vamsu::lock
