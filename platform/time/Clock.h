#pragma once

#include <QDateTime>

#include <cstdint>

namespace vamsu {

// The wall clock, injectable so that tests move time instead of waiting.
class Clock {
 public:
  virtual ~Clock() = default;

  // Microseconds since 1970-01-01 UTC.
  virtual std::int64_t nowMicros() const = 0;

  std::int64_t nowMillis() const;
  QDateTime now() const;  // local time, millisecond precision

  // The real clock of the machine.
  static Clock& system();
};

}  // namespace vamsu
