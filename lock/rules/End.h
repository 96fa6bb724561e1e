#pragma once

#include <cstdint>
#include <string_view>

namespace vamsu::lock {

// The end rule of a session.
class End {
 public:
  enum class Kind { release, stop, none };

  // Builds the rule from its stored kind text ("vrij" or "af") and minutes;
  // fewer than 1 minute or an unknown kind means no end rule.
  End(std::string_view kind, std::int64_t minutes);
  End() = default;

  // The apps are freed that many minutes after the touchpoint moment; the
  // session goes on until it is stopped.
  static End release(std::int64_t minutes);
  // The session ends that many minutes after its start plus its break time.
  static End stop(std::int64_t minutes);
  static End none() { return End(); }

  Kind kind() const { return kind_; }
  // 0 for `none`.
  std::int64_t minutes() const { return minutes_; }
  bool isRelease() const { return kind_ == Kind::release; }
  bool isStop() const { return kind_ == Kind::stop; }

  bool operator==(const End&) const = default;

 private:
  End(Kind kind, std::int64_t minutes);

  Kind kind_ = Kind::none;
  std::int64_t minutes_ = 0;
};

}  // namespace vamsu::lock
