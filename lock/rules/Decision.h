#pragma once

#include <cstdint>
#include <variant>

#include "lock/rules/Moments.h"

namespace vamsu::lock {

// The answer to a tap of the touchpoint or a stop asked from the app.
struct Decision {
  // Offer the choice between a break and stopping; early: inside a block.
  struct Choose {
    bool early = false;
    bool operator==(const Choose&) const = default;
  };
  // Stop now.
  struct Stop {
    bool early = false;
    bool operator==(const Stop&) const = default;
  };
  // Stop as of an earlier moment; early: that moment fell inside a block.
  struct StopAt {
    Date at;
    bool early = false;
    bool operator==(const StopAt&) const = default;
  };
  // The stop waits that long; the caller keeps the request.
  struct Wait {
    double seconds = 0;
    bool operator==(const Wait&) const = default;
  };
  // Refused: locked that many more minutes, 0 until the touchpoint is tapped.
  struct Locked {
    std::int64_t minutes = 0;
    bool operator==(const Locked&) const = default;
  };
  struct Start {
    bool operator==(const Start&) const = default;
  };
  // End the running break.
  struct Resume {
    bool operator==(const Resume&) const = default;
  };
  // Cancel the session as if it had not run.
  struct Undo {
    bool operator==(const Undo&) const = default;
  };
  struct LockOn {
    bool operator==(const LockOn&) const = default;
  };
  // Cancel the lock of a moment ago.
  struct LockOff {
    bool operator==(const LockOff&) const = default;
  };

  using Value = std::variant<Choose, Stop, StopAt, Wait, Locked, Start, Resume, Undo, LockOn, LockOff>;
  Value value;

  static Decision choose(bool early) { return {Choose{early}}; }
  static Decision stop(bool early) { return {Stop{early}}; }
  static Decision stopAt(Date at, bool early) { return {StopAt{at, early}}; }
  static Decision wait(double seconds) { return {Wait{seconds}}; }
  static Decision locked(std::int64_t minutes) { return {Locked{minutes}}; }
  static Decision start() { return {Start{}}; }
  static Decision resume() { return {Resume{}}; }
  static Decision undo() { return {Undo{}}; }
  static Decision lockOn() { return {LockOn{}}; }
  static Decision lockOff() { return {LockOff{}}; }

  template <typename Case>
  bool is() const { return std::holds_alternative<Case>(value); }
  template <typename Case>
  const Case* get() const { return std::get_if<Case>(&value); }

  bool operator==(const Decision&) const = default;
};

}  // namespace vamsu::lock
