#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "lock/time/Date.h"

namespace vamsu::lock {

// The result of a tap or of a lock action of the app; the lock channel turns
// it into its reply.
struct Outcome {
  // A tap that concerns a lock held on another device.
  struct Elsewhere {
    std::string device;
    bool operator==(const Elsewhere&) const = default;
  };
  // A session began: its course name and whether the apps are locked.
  struct Started {
    std::optional<std::string> course;
    bool locked = false;
    bool operator==(const Started&) const = default;
  };
  // The session ended: its focus minutes and course name.
  struct Stopped {
    std::int64_t minutes = 0;
    std::optional<std::string> course;
    bool operator==(const Stopped&) const = default;
  };
  // The stop has to wait that many seconds; the stop request is stored.
  struct Wait {
    std::int64_t seconds = 0;
    bool operator==(const Wait&) const = default;
  };
  // Refused: the apps stay locked that many more minutes, 0 until the
  // touchpoint is tapped.
  struct Locked {
    std::int64_t minutes = 0;
    bool operator==(const Locked&) const = default;
  };
  // A routine lock was released, with the session stopped along with it, if
  // any, and when a routine locks again.
  struct Released {
    std::optional<Stopped> stopped;
    std::optional<Date> next;
    bool operator==(const Released&) const = default;
  };
  // A break runs until then.
  struct OnBreak {
    Date until;
    bool operator==(const OnBreak&) const = default;
  };
  struct Undone {
    bool operator==(const Undone&) const = default;
  };
  struct LockOn {
    bool operator==(const LockOn&) const = default;
  };
  struct LockOff {
    bool operator==(const LockOff&) const = default;
  };
  // Nothing to shield or no touchpoint.
  struct NeedsSetup {
    bool operator==(const NeedsSetup&) const = default;
  };
  // The tapped touchpoint is deactivated.
  struct Refused {
    bool operator==(const Refused&) const = default;
  };
  // The user must choose between a break and stopping.
  struct Choose {
    bool operator==(const Choose&) const = default;
  };
  struct Resumed {
    bool operator==(const Resumed&) const = default;
  };

  using Value = std::variant<Elsewhere, Started, Stopped, Wait, Locked, Released, OnBreak, Undone,
                             LockOn, LockOff, NeedsSetup, Refused, Choose, Resumed>;
  Value value;

  static Outcome elsewhere(std::string device) { return {Elsewhere{std::move(device)}}; }
  static Outcome started(std::optional<std::string> course, bool locked) {
    return {Started{std::move(course), locked}};
  }
  static Outcome stopped(std::int64_t minutes, std::optional<std::string> course) {
    return {Stopped{minutes, std::move(course)}};
  }
  static Outcome wait(std::int64_t seconds) { return {Wait{seconds}}; }
  static Outcome locked(std::int64_t minutes) { return {Locked{minutes}}; }
  static Outcome released(std::optional<Stopped> stopped, std::optional<Date> next) {
    return {Released{std::move(stopped), next}};
  }
  static Outcome onBreak(Date until) { return {OnBreak{until}}; }
  static Outcome undone() { return {Undone{}}; }
  static Outcome lockOn() { return {LockOn{}}; }
  static Outcome lockOff() { return {LockOff{}}; }
  static Outcome needsSetup() { return {NeedsSetup{}}; }
  static Outcome refused() { return {Refused{}}; }
  static Outcome choose() { return {Choose{}}; }
  static Outcome resumed() { return {Resumed{}}; }

  template <typename Case>
  bool is() const { return std::holds_alternative<Case>(value); }
  template <typename Case>
  const Case* get() const { return std::get_if<Case>(&value); }

  bool operator==(const Outcome&) const = default;
};

}  // namespace vamsu::lock
